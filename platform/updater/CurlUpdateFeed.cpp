#include "platform/updater/CurlUpdateFeed.h"

#include "sys/net/UrlRules.h"

#include <curl/curl.h>

#include <mutex>

namespace jovra {
namespace {

constexpr std::size_t maxBody = 64 * 1024;  // a version document is tiny

struct Transfer {
    std::string body;
    std::atomic<bool>* cancelled;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (t->body.size() + bytes > maxBody) return 0;  // aborts the transfer
    t->body.append(data, bytes);
    return bytes;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
}

}  // namespace

// The whole address is parsed, never prefix-matched: a loopback name followed by user
// info or another host is not a loopback address.
bool CurlUpdateFeed::acceptableUrl(const std::string& url) { return isFeedURL(url); }

std::shared_ptr<CurlUpdateFeed> CurlUpdateFeed::make(const std::string& url) {
    if (!acceptableUrl(url)) return nullptr;
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return std::shared_ptr<CurlUpdateFeed>(new CurlUpdateFeed(url));
}

CurlUpdateFeed::CurlUpdateFeed(std::string url) : url_(std::move(url)) {}

CurlUpdateFeed::~CurlUpdateFeed() {
    // A check in flight ends at its next progress call instead of holding up quit.
    cancelled_->store(true);
    queue_.drain();
}

void CurlUpdateFeed::fetchLatest(std::function<void(std::optional<Latest>, Error)> done) {
    queue_.async([url = url_, cancelled = cancelled_, done = std::move(done)] {
        Transfer transfer{{}, cancelled.get()};
        CURL* curl = curl_easy_init();
        if (!curl) {
            done(std::nullopt, Error::unreachable);
            return;
        }
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "JOVRA Desktop/" JOVRA_VERSION);
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        if (code != CURLE_OK) {
            done(std::nullopt, Error::unreachable);
            return;
        }
        auto latest = status == 200 ? Updates::parseFeed(transfer.body) : std::nullopt;
        done(latest, latest ? Error::unreachable : Error::badResponse);
    });
}

}  // namespace jovra
