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

// A download page may be any https address with a host; a feed may add a query to
// the base URL's rule; neither lets anything but one plain address through.
TEST(UrlRules, PagesAndFeedsTakeWhatTheirUseAllows) {
    struct Case {
        const char* text;
        bool page;
        bool feed;
    };
    const Case cases[] = {
        {"https://example.org/jovra", true, true},
        {"https://example.org/download?version=0.3.0&os=linux", true, true},
        {"https://example.org/releases#v0.3.0", true, false},
        {"https://example.org/notes/a+b:c,d;e=f@g!$'()*", true, false},
        {"https://example.org/x%20y?q=%C3%A9", true, true},
        {"https://example.org?only=query", true, true},
        {"https://[2001:db8::1]:8443/p?x=1#y", true, false},
        {"http://127.0.0.1:8080/feed?channel=beta", false, true},
        {"http://example.org/jovra", false, false},
        {"https://user@example.org/x", false, false},
        {"https://user:pw@example.org/x", false, false},
        {"https://", false, false},
        {"https:///etc/passwd", false, false},
        {"https://example.org/x y", false, false},
        {"https://example.org/x\ny", false, false},
        {"https://example.org/x\x1b[31m", false, false},
        {"https://example.org/x\"onclick", false, false},
        {"https://example.org/x<b>", false, false},
        {"https://example.org/x#a#b", false, false},
        {"https://example.org/x%zz", false, true},  // a feed's path keeps the base URL's rule
        {"https://example.org/x?q=%2", false, false},
        {"https://example.org/\xC3\xA9", false, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)//https://example.com", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isWebPageURL(c.text), c.page) << c.text;
        EXPECT_EQ(isFeedURL(c.text), c.feed) << c.text;
    }
    // The base URL's rule stays as strict as it was.
    EXPECT_FALSE(checkedBaseURL("https://example.org/download?version=0.3.0"));
    EXPECT_FALSE(checkedBaseURL("https://example.org/notes/a+b"));
}

}  // namespace
}  // namespace jovra
