#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "platform/secrets/SecretServiceAccountStore.h"
#include "tests/support/Eventually.h"

namespace jovra {
namespace {

using account::AccountRecord;
using account::AuthSession;

const SecretSchema kSchema = {
    "com.velmorth.jovra.desktop.Account",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

AccountRecord record(const std::string& token) {
    return AccountRecord{AuthSession{token, "refresh-" + token, 1.7e9, "user-1", "pilot@example.com"}};
}

// What the keyring holds for the item, read past the store: label and secret.
struct RawItem {
    std::string label;
    std::string secret;
};

std::optional<RawItem> rawItem(const std::string& service) {
    GError* error = nullptr;
    GList* found = secret_password_search_sync(&kSchema, SECRET_SEARCH_UNLOCK, nullptr, &error, "service",
                                               service.c_str(), "account", "account", nullptr);
    if (error != nullptr) {
        g_error_free(error);
        return std::nullopt;
    }
    std::optional<RawItem> item;
    if (found != nullptr) {
        auto* retrievable = SECRET_RETRIEVABLE(found->data);
        gchar* label = secret_retrievable_get_label(retrievable);
        SecretValue* value = secret_retrievable_retrieve_secret_sync(retrievable, nullptr, nullptr);
        item = RawItem{label != nullptr ? label : "", value != nullptr ? secret_value_get_text(value) : ""};
        g_free(label);
        if (value != nullptr) {
            secret_value_unref(value);
        }
    }
    g_list_free_full(found, g_object_unref);
    return item;
}

class SecretServiceAccountStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* keyring = std::getenv("JOVRA_KEYRING");
        if (keyring == nullptr || std::string(keyring) != "gnome") {
            GTEST_SKIP() << "no Secret Service to test against (run through run-in-keyring.sh)";
        }
    }
};

TEST_F(SecretServiceAccountStoreTest, KeepsOneItemPerServiceAcrossStores) {
    const std::string service = "test.jovra.roundtrip";
    SecretServiceAccountStore store(service);
    EXPECT_FALSE(store.load());
    store.clear();  // nothing there: harmless
    ASSERT_FALSE(store.isMemoryOnly());

    store.save(record("first"));
    ASSERT_FALSE(store.isMemoryOnly()) << "the keyring refused the item";
    auto item = rawItem(service);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->label, SecretServiceAccountStore::itemLabel);
    EXPECT_EQ(AccountRecord::decode(item->secret), record("first"));

    // A new store (the next launch) reads what the last one saved; a save replaces it.
    SecretServiceAccountStore relaunched(service);
    EXPECT_EQ(relaunched.load(), record("first"));
    relaunched.save(record("second"));
    EXPECT_EQ(store.load(), record("second"));

    SecretServiceAccountStore other("test.jovra.other");
    EXPECT_FALSE(other.load());
    other.save(record("other"));
    EXPECT_EQ(store.load(), record("second"));

    store.clear();
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(rawItem(service));
    EXPECT_EQ(other.load(), record("other"));
    store.save(record("third"));
    EXPECT_EQ(relaunched.load(), record("third"));
}

TEST_F(SecretServiceAccountStoreTest, AnUnreadableItemLoadsAsNoneAndStays) {
    const std::string service = "test.jovra.broken";
    const auto withEmail = [](const std::string& email) {
        auto text = record("t").encode();
        text.replace(text.find("pilot@example.com"), 17, email);
        return text;
    };
    // Not a record; an address no real one could be; a text far beyond any record.
    for (const std::string& broken :
         {std::string(R"({"notASession":true})"), withEmail(std::string(243, 'p') + "@example.com"),
          withEmail(std::string(4'000'000, 'p') + "@example.com")}) {
        GError* error = nullptr;
        secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, "broken", broken.c_str(), nullptr, &error,
                                   "service", service.c_str(), "account", "account", nullptr);
        ASSERT_EQ(error, nullptr) << error->message;

        SecretServiceAccountStore store(service);
        EXPECT_FALSE(store.load()) << broken.size();
        EXPECT_FALSE(store.load());
        EXPECT_FALSE(store.isMemoryOnly());
        ASSERT_TRUE(rawItem(service));
        EXPECT_EQ(rawItem(service)->secret, broken);

        store.save(record("fixed"));
        EXPECT_EQ(store.load(), record("fixed"));
    }
}

// Runs in a process of its own (see CMakeLists.txt): the failure must come before
// this process first reaches the session bus, which D-Bus then keeps for good.
TEST_F(SecretServiceAccountStoreTest, SignOutAfterAFailureStillDeletesTheItem) {
    const std::string service = "test.jovra.signout";
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/jovra-bus", 1);
    SecretServiceAccountStore store(service);
    EXPECT_FALSE(store.load());
    ASSERT_TRUE(store.isMemoryOnly());
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);

    // The item from an earlier launch is still in the keyring. GLib may still be
    // settling the failed connection on its worker thread, so the real bus can take
    // a moment to answer again.
    ASSERT_TRUE(test::eventually([&] {
        SecretServiceAccountStore earlier(service);
        earlier.save(record("earlier"));
        return !earlier.isMemoryOnly();
    }));
    ASSERT_TRUE(rawItem(service));

    store.clear();
    EXPECT_FALSE(store.load());
    EXPECT_FALSE(rawItem(service));
    SecretServiceAccountStore nextLaunch(service);
    EXPECT_FALSE(nextLaunch.load());
}

}  // namespace
}  // namespace jovra
