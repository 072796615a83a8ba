#include "sys/net/UrlRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace jovra {
namespace {

TEST(UrlRules, BaseURLMustBeHttpsOrLoopback) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {"https://abc.example.co", "https://abc.example.co"},
        {"https://abc.example.co/", "https://abc.example.co"},
        {"HTTPS://abc.example.co:8443/base//", "https://abc.example.co:8443/base"},
        {"http://127.0.0.1:5431", "http://127.0.0.1:5431"},
        {"http://localhost:80", "http://localhost:80"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"http://127.1.2.3", "http://127.1.2.3"},
        {"http://abc.example.co", nullptr},
        {"http://127.0.0.1.evil.test", nullptr},
        {"http://128.0.0.1", nullptr},
        {"ftp://abc.example.co", nullptr},
        {"https://user:pw@abc.example.co", nullptr},
        {"https://abc.example.co/?q=1", nullptr},
        {"https://abc.example.co/#top", nullptr},
        {"https://abc example.co", nullptr},
        {"https://abc.example.co\r\nX: y", nullptr},
        {"https://", nullptr},
        {"https://abc.example.co:", nullptr},
        {"https://abc.example.co:99999x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto got = checkedBaseURL(c.text);
        if (c.expected) {
            EXPECT_EQ(got, std::optional<std::string>(c.expected)) << c.text;
        } else {
            EXPECT_FALSE(got) << c.text << " gave " << got.value_or("");
        }
    }
}

}  // namespace
}  // namespace jovra
