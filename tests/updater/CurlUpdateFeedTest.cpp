#include "platform/updater/CurlUpdateFeed.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>

namespace {

using namespace jovra;

// Answers one HTTP request on a loopback port chosen by the system.
class OneShotServer {
public:
    explicit OneShotServer(std::string response) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(fd_, 1);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this, response = std::move(response)] {
            int client = accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            [[maybe_unused]] auto got = read(client, buffer, sizeof buffer);
            [[maybe_unused]] auto sent = write(client, response.data(), response.size());
            close(client);
        });
    }
    ~OneShotServer() {
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/feed.json"; }

private:
    int fd_;
    int port_ = 0;
    std::thread thread_;
};

std::string http(const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

std::optional<UpdateFeed::Latest> fetch(const std::string& url) {
    auto feed = CurlUpdateFeed::make(url);
    if (!feed) return std::nullopt;
    std::promise<std::optional<UpdateFeed::Latest>> result;
    feed->fetchLatest([&](std::optional<UpdateFeed::Latest> latest, UpdateFeed::Error) { result.set_value(latest); });
    return result.get_future().get();
}

TEST(CurlUpdateFeed, ReadsTheVersionFromALoopbackFeed) {
    OneShotServer server(http("200 OK", R"({"version":"9.9.9","page":"https://example.org/jovra"})"));
    auto latest = fetch(server.url());
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->version, "9.9.9");
}

TEST(CurlUpdateFeed, KeepsNoPageThatCarriesMoreThanAnAddress) {
    OneShotServer server(
        http("200 OK",
             R"({"version":"9.9.9","page":"https://example.com/x<a href=\"file:///etc/passwd\">Download 9.9.9</a>"})"));
    auto latest = fetch(server.url());
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->page, "");
}

TEST(CurlUpdateFeed, AnErrorStatusOrBadBodyGivesNoVersion) {
    {
        OneShotServer server(http("404 Not Found", R"({"version":"9.9.9"})"));
        EXPECT_FALSE(fetch(server.url()));
    }
    {
        OneShotServer server(http("200 OK", "<html>"));
        EXPECT_FALSE(fetch(server.url()));
    }
}

TEST(CurlUpdateFeed, AcceptsOnlyHttpsOrLoopbackAddresses) {
    EXPECT_TRUE(CurlUpdateFeed::acceptableUrl("https://updates.example.org/jovra.json"));
    EXPECT_TRUE(CurlUpdateFeed::acceptableUrl("http://127.0.0.1:8080/feed"));
    EXPECT_TRUE(CurlUpdateFeed::acceptableUrl("https://updates.example.org/feed?channel=stable"));
    EXPECT_FALSE(CurlUpdateFeed::acceptableUrl("https://updates.example.org/feed#top"));
    EXPECT_FALSE(CurlUpdateFeed::acceptableUrl("http://updates.example.org/jovra.json"));
    EXPECT_FALSE(CurlUpdateFeed::acceptableUrl("http://127.0.0.1.evil.example/feed"));
    // A loopback name in front of user info or another host is not a loopback address.
    for (const char* url : {"http://127.0.0.1:@updates.example.com/feed.json", "http://localhost@updates.example.com/",
                            "http://[::1]:@updates.example.com/feed.json", "https://user:pw@updates.example.com/feed",
                            "http://127.0.0.1:80@updates.example.com:8080/feed.json"}) {
        EXPECT_FALSE(CurlUpdateFeed::acceptableUrl(url)) << url;
    }
    EXPECT_FALSE(CurlUpdateFeed::acceptableUrl("file:///etc/passwd"));
    EXPECT_FALSE(CurlUpdateFeed::acceptableUrl(""));
    EXPECT_FALSE(CurlUpdateFeed::make("ftp://example.org/feed"));
}

}  // namespace
