#include "platform/http/CurlTransport.h"

#include <memory>
#include <mutex>
#include <string>

#include <curl/curl.h>

#include "sys/net/UrlRules.h"

namespace jovra {
namespace {

using account::HttpReply;
using account::TransportError;

struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopped = nullptr;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const auto bytes = size * count;
    if (transfer.body.size() + bytes > transfer.limit) {
        transfer.tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    transfer.body.append(data, bytes);
    return bytes;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopped->load() ? 1 : 0;
}

TransportError errorFor(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return TransportError::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return TransportError::cannotConnect;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return TransportError::connectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:  // also what an HTTP/0.9 (header-less) answer gives
        return TransportError::badServerResponse;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: return TransportError::secureConnectionFailed;
    case CURLE_FILESIZE_EXCEEDED: return TransportError::replyTooLarge;
    default: return TransportError::other;
    }
}

// Only https leaves this machine; the scheme and host come from curl's own parser.
bool isAllowedURL(const std::string& url, bool& loopback) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    char* scheme = nullptr;
    char* host = nullptr;
    bool allowed = false;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        loopback = isLoopbackHost(host);
        allowed = std::string(scheme) == "https" || (std::string(scheme) == "http" && loopback);
    }
    curl_free(scheme);
    curl_free(host);
    return allowed;
}

bool isHeaderSafe(const std::string& text) {
    return text.find_first_of("\r\n", 0) == std::string::npos && text.find('\0') == std::string::npos;
}

}  // namespace

CurlTransport::CurlTransport(std::size_t maxReplyBytes) : maxReplyBytes_(maxReplyBytes) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlTransport::shutdown() { stopped_->store(true); }

std::variant<HttpReply, TransportError> CurlTransport::perform(const account::HttpRequest& request) {
    if (stopped_->load()) {
        return TransportError::other;
    }
    bool loopback = false;
    if (!isAllowedURL(request.url, loopback)) {
        return TransportError::insecureURL;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return TransportError::other;
    }
    curl_slist* rawHeaders = nullptr;
    for (const auto& [name, value] : request.headers) {
        if (!isHeaderSafe(name) || !isHeaderSafe(value)) {
            curl_slist_free_all(rawHeaders);
            return TransportError::other;
        }
        rawHeaders = curl_slist_append(rawHeaders, (name + ": " + value).c_str());
    }
    // Answer without waiting for a "100 Continue" the service never sends.
    rawHeaders = curl_slist_append(rawHeaders, "Expect:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(rawHeaders, curl_slist_free_all);

    Transfer transfer;
    transfer.limit = maxReplyBytes_;
    transfer.stopped = stopped_.get();

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, loopback ? "http,https" : "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);  // bodies carry codes and tokens
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    if (loopback) {
        curl_easy_setopt(h, CURLOPT_PROXY, "");  // a proxy must never see loopback traffic
    }
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSec * 1000));
    if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplyBytes_));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    const auto code = curl_easy_perform(h);
    if (transfer.tooLarge) {
        return TransportError::replyTooLarge;
    }
    if (code != CURLE_OK) {
        return errorFor(code);
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 100) {
        return TransportError::badServerResponse;
    }
    return HttpReply{static_cast<int>(status), std::move(transfer.body)};
}

}  // namespace jovra
