/*
 * Checks the plain values under the account model: the record written as JSON text and read back,
 * and the errors turned into words for the user. Decoding is all or nothing: a missing, null or
 * mistyped part or an overlong text gives no record, while unknown keys are ignored. Several tests
 * take a good encoding, change one thing in the parsed JSON and decode it again.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/AccountError.h"
#include "account/AccountRecord.h"

namespace jovra::account {
namespace {

// The half second is exact in a double, so a round trip that cut the expiry to whole seconds would
// fail the comparison.
const AuthSession kSession{"at", "rt", 1700000000.5, "user-1", "pilot@example.com"};

TEST(AccountRecord, RoundTripsThroughItsStoredText) {
    const AccountRecord record{kSession};
    const auto decoded = AccountRecord::decode(record.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, record);

    const auto json = nlohmann::json::parse(record.encode());
    // Only the session is written when the record names no service, and it holds five fields;
    // adding a stored field changes these counts.
    EXPECT_EQ(json.size(), 1u);
    EXPECT_EQ(json["session"].size(), 5u);
    EXPECT_EQ(json["session"]["userID"], "user-1");
}

TEST(AccountRecord, RefusesARecordMissingOrMistypingAnyPart) {
    const auto good = nlohmann::json::parse(AccountRecord{kSession}.encode());
    for (const char* key : {"accessToken", "refreshToken", "expiresAt", "userID", "email"}) {
        auto missing = good;
        missing["session"].erase(key);
        EXPECT_FALSE(AccountRecord::decode(missing.dump())) << "without " << key;
        auto null = good;
        null["session"][key] = nullptr;
        EXPECT_FALSE(AccountRecord::decode(null.dump())) << "null " << key;
    }
    auto wrongType = good;
    wrongType["session"]["expiresAt"] = "1700000000";
    EXPECT_FALSE(AccountRecord::decode(wrongType.dump()));
    wrongType = good;
    wrongType["session"]["userID"] = 42;
    EXPECT_FALSE(AccountRecord::decode(wrongType.dump()));

    EXPECT_FALSE(AccountRecord::decode(R"({"other": 1})"));
    EXPECT_FALSE(AccountRecord::decode("not json"));
    EXPECT_FALSE(AccountRecord::decode(""));
    EXPECT_FALSE(AccountRecord::decode(R"([1, 2])"));

    auto extra = good;
    extra["version"] = 2;
    extra["session"]["extra"] = true;
    EXPECT_TRUE(AccountRecord::decode(extra.dump()));
}

// A damaged keyring item can hold anything: no real address is over 254 bytes, and
// no record comes near 64 KiB.
TEST(AccountRecord, RefusesAnAddressOrATextLongerThanARealOne) {
    const auto withEmail = [](std::size_t bytes) {
        auto json = nlohmann::json::parse(AccountRecord{kSession}.encode());
        // The domain part takes 12 bytes, so 254 gives 242 letters and 12 more. The size must be
        // at least 12, as the subtraction is unsigned and would wrap.
        json["session"]["email"] = std::string(bytes - 12, 'p') + "@example.com";
        return json.dump();
    };
    EXPECT_TRUE(AccountRecord::decode(withEmail(254)));
    EXPECT_FALSE(AccountRecord::decode(withEmail(255)));
    EXPECT_FALSE(AccountRecord::decode(withEmail(50'000'000)));

    auto padded = nlohmann::json::parse(AccountRecord{kSession}.encode());
    padded["padding"] = "";
    // Measured with the padding empty; each space then adds exactly one byte, so the first text is
    // maxTextBytes long and the second one byte longer. The padding key itself is ignored, which
    // leaves length as the only reason to refuse.
    const auto size = padded.dump().size();
    padded["padding"] = std::string(AccountRecord::maxTextBytes - size, ' ');
    EXPECT_TRUE(AccountRecord::decode(padded.dump()));
    padded["padding"] = std::string(AccountRecord::maxTextBytes - size + 1, ' ');
    EXPECT_FALSE(AccountRecord::decode(padded.dump()));
}

// The record names the service that issued it; records stored before it did still read.
TEST(AccountRecord, KeepsTheIssuingServiceAndReadsRecordsWithoutIt) {
    const AccountRecord record{kSession, "https://svc.example.test"};
    EXPECT_EQ(AccountRecord::decode(record.encode()), record);
    EXPECT_EQ(nlohmann::json::parse(record.encode())["service"], "https://svc.example.test");

    const auto earlier = AccountRecord::decode(
        R"({"session":{"accessToken":"a","refreshToken":"r","expiresAt":1,"userID":"u","email":"e"}})");
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->service, "");

    auto mistyped = nlohmann::json::parse(record.encode());
    // A service of the wrong type is not treated like an absent one: the whole record is refused.
    mistyped["service"] = 7;
    EXPECT_FALSE(AccountRecord::decode(mistyped.dump()));
}

TEST(AccountRecord, IntegralExpiryDecodesAsTheSameDouble) {
    // Without a decimal point the expiry parses as a JSON integer, so the decoder has to accept
    // integers as well as fractions.
    const auto record = AccountRecord::decode(
        R"({"session":{"accessToken":"a","refreshToken":"r","expiresAt":1700000000,"userID":"u","email":"e"}})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->session.expiresAt, 1700000000.0);
}

TEST(AccountRecord, EqualityLooksAtEveryFieldAndNaNNeverMatches) {
    auto other = kSession;
    other.email = "copilot@example.com";
    EXPECT_NE(other, kSession);
    EXPECT_NE(AccountRecord{other}, AccountRecord{kSession});

    auto nan = kSession;
    nan.expiresAt = std::numeric_limits<double>::quiet_NaN();
    // NaN is unequal even to itself, so a session holding one compares as changed against its own
    // copy.
    EXPECT_NE(nan, nan);
}

TEST(AccountError, FailuresMapToWhatTheUserSees) {
    struct Case {
        AccountFailure failure;
        AccountError expected;
    };
    // The transport failures here count as offline, even a bad server response, except a reply
    // that was too large: that one and a coding error are shown as server errors.
    const Case cases[] = {
        {AccountError::tooManyRequests, AccountError::tooManyRequests},
        {AccountError::sessionEnded, AccountError::sessionEnded},
        {TransportError::timedOut, AccountError::offline},
        {TransportError::badServerResponse, AccountError::offline},
        {TransportError::cannotConnect, AccountError::offline},
        {TransportError::connectionLost, AccountError::offline},
        {TransportError::replyTooLarge, AccountError::server},
        {CodingError{}, AccountError::server},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accountErrorFrom(c.failure), c.expected) << c.failure.index();
    }
}

TEST(AccountError, EverySentenceEndsWithAFullStopAndOnlyTwoNameTheProduct) {
    // Relies on server being the last enumerator and on the values running from 0 without gaps; an
    // error placed after it would not be visited.
    for (int i = 0; i <= static_cast<int>(AccountError::server); ++i) {
        const auto error = static_cast<AccountError>(i);
        const auto text = message(error);
        // Ends the test on an empty text, because back() on an empty view is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '.') << text;
        const bool namesProduct = text.find("JOVRA") != std::string_view::npos;
        EXPECT_EQ(namesProduct, error == AccountError::offline || error == AccountError::server) << text;
    }
    EXPECT_EQ(message(AccountError::feedbackInvalid), "Write a message of up to 4,000 characters, then send it again.");
}

}  // namespace
}  // namespace jovra::account
