#include "platform/secrets/SecretServiceAccountStore.h"

#include <cstdio>

#include <libsecret/secret.h>

#include "sys/text/EscapedControls.h"

namespace jovra {
namespace {

const SecretSchema* schema() {
    static const SecretSchema kSchema = {
        "com.velmorth.jovra.desktop.Account",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &kSchema;
}

constexpr const char* kAccount = "account";

struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error != nullptr) {
            g_error_free(error);
        }
    }
};

}  // namespace

SecretServiceAccountStore::SecretServiceAccountStore(std::string service) : service_(std::move(service)) {}

void SecretServiceAccountStore::fallBackToMemory(const char* operation, const char* reason) {
    if (!memoryOnly_) {
        memoryOnly_ = true;
        // One line, and never a secret: the reason comes from the D-Bus layer, which
        // quotes what it was given (the bus address, a service's own error text).
        std::fprintf(stderr, "JOVRA: no Secret Service (%s: %s); the account stays signed in for this run only\n",
                     operation, escapedControls(reason != nullptr ? reason : "unknown error").c_str());
    }
}

std::optional<account::AccountRecord> SecretServiceAccountStore::load() {
    if (memoryOnly_) {
        return memory_;
    }
    ErrorHolder e;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &e.error, "service", service_.c_str(), "account",
                                                kAccount, nullptr);
    if (e.error != nullptr) {
        fallBackToMemory("read", e.error->message);
        return memory_;
    }
    if (secret == nullptr) {
        return std::nullopt;
    }
    auto record = account::AccountRecord::decode(secret);
    secret_password_free(secret);  // wipes the copy
    return record;
}

void SecretServiceAccountStore::save(const account::AccountRecord& record) {
    if (memoryOnly_) {
        memory_ = record;
        return;
    }
    const auto text = record.encode();
    ErrorHolder e;
    secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, itemLabel, text.c_str(), nullptr, &e.error,
                               "service", service_.c_str(), "account", kAccount, nullptr);
    if (e.error != nullptr) {
        fallBackToMemory("write", e.error->message);
        memory_ = record;
    }
}

void SecretServiceAccountStore::clear() {
    memory_.reset();
    // Even after an earlier failure: an item left in the keyring would sign the
    // user in again at the next launch.
    ErrorHolder e;
    secret_password_clear_sync(schema(), nullptr, &e.error, "service", service_.c_str(), "account", kAccount, nullptr);
    if (e.error != nullptr) {
        std::fprintf(stderr, "JOVRA: the Secret Service did not delete the account item (%s)\n",
                     escapedControls(e.error->message).c_str());
    }
}

}  // namespace jovra
