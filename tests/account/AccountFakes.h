#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/AccountModel.h"
#include "account/AccountStore.h"
#include "account/AccountTransport.h"

namespace jovra::account::testing {

inline constexpr const char* kBase = "https://svc.example.test";
inline constexpr const char* kKey = "pk_test_0123456789";

using Answer = std::variant<HttpReply, TransportError>;

inline Answer reply(int status, std::string body = "{}") { return HttpReply{status, std::move(body)}; }

// Records every request and answers each path from its own script.
class FakeTransport : public AccountTransport {
public:
    std::variant<HttpReply, TransportError> perform(const HttpRequest& request) override {
        std::lock_guard lock(mutex_);
        requests.push_back(request);
        const auto path = pathOf(request.url);
        auto& script = scripts[path];
        if (script.empty()) {
            return HttpReply{599, "no scripted answer for " + path};
        }
        auto answer = script.front();
        if (script.size() > 1) {
            script.pop_front();  // the last answer repeats
        }
        return answer;
    }

    void script(const std::string& path, std::vector<Answer> answers) {
        scripts[path] = std::deque<Answer>(answers.begin(), answers.end());
    }

    std::vector<HttpRequest> to(const std::string& path) const {
        std::vector<HttpRequest> found;
        for (const auto& r : requests) {
            if (pathOf(r.url) == path) {
                found.push_back(r);
            }
        }
        return found;
    }

    static std::string pathOf(const std::string& url) {
        auto path = url.substr(std::string(kBase).size() + 1);
        return path.substr(0, path.find('?'));
    }

    std::vector<HttpRequest> requests;
    std::map<std::string, std::deque<Answer>> scripts;

private:
    std::mutex mutex_;
};

inline std::string header(const HttpRequest& r, const std::string& name) {
    for (const auto& [key, value] : r.headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

inline nlohmann::json bodyOf(const HttpRequest& r) { return nlohmann::json::parse(r.body); }

class FakeStore : public AccountStore {
public:
    std::optional<AccountRecord> load() override { return stored; }
    void save(const AccountRecord& record) override {
        stored = record;
        ++saves;
    }
    void clear() override {
        stored.reset();
        ++clears;
    }

    bool isMemoryOnly() const override { return memoryOnly; }

    std::optional<AccountRecord> stored;
    int saves = 0;
    int clears = 0;
    bool memoryOnly = false;
};

// Jobs wait until the test runs them, so every interleaving can be staged.
class ManualExecutor {
public:
    AccountModel::Executor executor() {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    // Runs jobs until none is left, including jobs posted while running.
    int runAll() {
        int ran = 0;
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
            ++ran;
        }
        return ran;
    }
    // Runs the job at index alone, ahead of the ones before it.
    void runJob(std::size_t index) {
        auto job = std::move(jobs.at(index));
        jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
        job();
    }
    std::deque<std::function<void()>> jobs;
};

inline AuthSession session(std::string user = "u1", double expiresAt = 1e9 + 3600, std::string token = "at-1") {
    return AuthSession{token, "rt-" + token, expiresAt, user, user + "@example.com"};
}

inline std::string sessionReply(const std::string& token, const std::string& user = "u1") {
    return nlohmann::json{{"access_token", token},
                          {"refresh_token", "rt-" + token},
                          {"expires_in", 3600},
                          {"user", {{"id", user}, {"email", user + "@example.com"}}}}
        .dump();
}

// A model over the fakes with a clock fixed at 1e9 s. The stored record has
// been read unless the rig is told to leave that to the test. A stored record
// that names no service is taken as issued by this one.
struct ModelRig {
    enum class Read { atOnce, later };

    explicit ModelRig(std::optional<AccountRecord> stored = std::nullopt, Read read = Read::atOnce) {
        if (stored && stored->service.empty()) {
            stored->service = kBase;
        }
        store->stored = std::move(stored);
        AccountEndpoint endpoint(transport, kBase, kKey);
        auto now = [this] { return clock; };
        model = AccountModel::make({SupabaseAuth(endpoint, now), AccountAPI(endpoint), store, now, worker.executor(),
                                    main, keyring.executor()});
        if (read == Read::atOnce) {
            settle();
        }
    }

    // Lets every queued request, store call and answer run to the end.
    void settle() {
        while (!worker.jobs.empty() || !keyring.jobs.empty() || main->pendingCount() > 0) {
            worker.runAll();
            keyring.runAll();
            main->runPending();
        }
    }

    double clock = 1e9;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
    ManualExecutor worker;
    ManualExecutor keyring;
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::shared_ptr<AccountModel> model;
};

}  // namespace jovra::account::testing
