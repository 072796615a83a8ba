/*
 * Drives an AccountModel through sign-in, sign-out, renewal and stored records with a scripted
 * transport, an in-memory store and a fixed clock. Requests wait on one manual executor, store
 * calls on another, and answers in a manual main queue, so a test picks the moment each runs. A
 * call can thus be checked first for its immediate effect and, after settle() has drained all
 * three queues, for its outcome. A path needs its script before its job runs: an unscripted one
 * answers 599, and the last scripted answer repeats.
 */
#include <gtest/gtest.h>

#include "AccountFakes.h"

namespace jovra::account {
namespace {

using namespace testing;
using Step = AccountModel::Phase::Step;
using Note = AccountModel::Note;

TEST(AccountModel, StartsFromTheStoredRecordWithoutRequests) {
    ModelRig signedOut;
    EXPECT_EQ(signedOut.model->phase(), AccountModel::Phase::email());
    EXPECT_FALSE(signedOut.model->record());

    // Long expired: still signed in; renewal waits for an authorised call.
    ModelRig stored(AccountRecord{session("u1", 10)});
    EXPECT_EQ(stored.model->phase(), AccountModel::Phase::signedIn());
    EXPECT_TRUE(stored.model->record());
    EXPECT_FALSE(stored.model->busy());
    EXPECT_FALSE(stored.model->note());
    EXPECT_TRUE(stored.worker.jobs.empty());
    // The rig has already settled, so a renewal made at the start would show here as a request,
    // even without a script for it.
    EXPECT_TRUE(stored.transport->requests.empty());
}

// The keyring answers on its own executor: until then the account is neither
// signed in nor out, and the store sees its calls there, in order.
TEST(AccountModel, TheStoreIsUsedOnlyOnTheKeyringExecutorInOrder) {
    ModelRig rig(AccountRecord{session("u1")}, ModelRig::Read::later);
    std::vector<AccountModel::Phase::Step> steps;
    // Collects the step at each phase change, so that a passing step, gone again by the end, would
    // still be seen.
    rig.model->changed().subscribe([&](AccountModel::Field field) {
        if (field == AccountModel::Field::phase) steps.push_back(rig.model->phase().step);
    });
    EXPECT_EQ(rig.model->phase().step, Step::reading);
    EXPECT_FALSE(rig.model->record());
    rig.model->sendCode("pilot@example.com");  // nothing to sign in from yet
    rig.model->useDifferentEmail();
    // Only the worker and main queues run here. The read sits in the keyring queue, which keeps
    // the step at reading.
    rig.worker.runAll();
    rig.main->runPending();
    EXPECT_TRUE(rig.transport->requests.empty());
    EXPECT_EQ(rig.model->phase().step, Step::reading);

    // Exactly one job, the read, is waiting: the two calls ignored above have queued no store
    // call.
    ASSERT_EQ(rig.keyring.runAll(), 1);
    rig.main->runPending();
    EXPECT_EQ(steps, std::vector<Step>{Step::signedIn});  // never "signed out" on the way
    EXPECT_EQ(rig.model->record()->session.userID, "u1");

    // Signing out and in again: the store is untouched until the keyring runs, then
    // sees the clear before the save.
    rig.transport->script("auth/v1/otp", {reply(200)});
    rig.transport->script("auth/v1/verify", {reply(200, sessionReply("at-2", "u2"))});
    // auth/v1/logout has no script in this test, so the request that ends u1's session gets the
    // fake's 599; signing in as u2 works all the same.
    rig.model->signOut();
    rig.model->sendCode("u2@example.com");
    rig.worker.runAll();
    rig.main->runPending();
    rig.model->verifyCode("123456");
    rig.worker.runAll();
    rig.main->runPending();
    EXPECT_EQ(rig.model->phase(), AccountModel::Phase::signedIn());
    // The model is signed in again while the store still holds u1, because the clear and the save
    // are both waiting in the keyring queue.
    EXPECT_EQ(rig.store->stored->session.userID, "u1");
    EXPECT_EQ(rig.store->clears + rig.store->saves, 0);
    // The two jobs are the clear from signOut() and the save from the accepted code. In the
    // opposite order the clear would wipe the new record, and the comparison with the model's
    // record below would fail.
    EXPECT_EQ(rig.keyring.runAll(), 2);
    EXPECT_EQ(rig.store->clears, 1);
    EXPECT_EQ(rig.store->saves, 1);
    EXPECT_EQ(rig.store->stored, rig.model->record());
    EXPECT_FALSE(rig.model->memoryOnly());

    // A store that found no keyring says so once it has answered.
    rig.store->memoryOnly = true;
    // The model last heard from the store while the flag was false; this sign-out makes a new
    // store call, whose answer brings the change.
    rig.model->signOut();
    rig.settle();
    EXPECT_TRUE(rig.model->memoryOnly());
}

// A session goes only to the service that issued it.
TEST(AccountModel, ARecordFromAnotherServiceIsNotUsed) {
    // The rig fills in kBase only where a record's service is empty, so this one keeps the other
    // service's name.
    ModelRig elsewhere(AccountRecord{session("u1", 10), "https://old.example.test"});
    EXPECT_FALSE(elsewhere.model->record());
    EXPECT_EQ(elsewhere.model->phase(), AccountModel::Phase::email());
    EXPECT_EQ(elsewhere.model->note(), AccountModel::otherServiceNote());
    std::optional<AccountResult<bool>> sent;
    Feedback feedback;
    feedback.message = "hello";
    elsewhere.model->sendFeedback(feedback, {}, [&](AccountResult<bool> r) { sent = r; });
    elsewhere.settle();
    // Tests that the callback ran, not what it was given: the optional is checked, not the result
    // inside it.
    ASSERT_TRUE(sent);
    EXPECT_TRUE(elsewhere.transport->requests.empty());
    // Kept as it was, for that service should it be set up again.
    EXPECT_EQ(elsewhere.store->stored->service, "https://old.example.test");
    EXPECT_EQ(elsewhere.store->clears + elsewhere.store->saves, 0);

    // Stored before records named their service: taken as this service's, and
    // stored so at once, so that a service set up later does not take it too.
    ModelRig earlier(std::nullopt, ModelRig::Read::later);
    // Put into the store after the rig is built, since the constructor would have filled in kBase
    // and the record would no longer lack a service.
    earlier.store->stored = AccountRecord{session("u1", 10)};
    earlier.settle();
    ASSERT_TRUE(earlier.model->record());
    EXPECT_FALSE(earlier.model->note());
    EXPECT_EQ(earlier.store->stored, (AccountRecord{session("u1", 10), kBase}));
    EXPECT_EQ(earlier.store->saves, 1);
    earlier.transport->script("auth/v1/token", {reply(200, sessionReply("at-2"))});
    // Renewal must send the refresh token of the stored session, "rt-at-1" by session()'s default,
    // and the record saved afterwards must still name the service.
    earlier.model->renewSession([](AccountResult<AuthSession>) {});
    earlier.settle();
    EXPECT_EQ(bodyOf(earlier.transport->to("auth/v1/token").at(0))["refresh_token"], "rt-at-1");
    EXPECT_EQ(earlier.store->stored->service, kBase);
    EXPECT_EQ(earlier.store->stored->session.accessToken, "at-2");
}

TEST(AccountModel, SignsInWithAnEmailedCode) {
    ModelRig rig;
    int changes = 0;
    rig.model->changed().subscribe([&](AccountModel::Field) { ++changes; });
    rig.transport->script("auth/v1/otp", {reply(200)});
    rig.transport->script("auth/v1/verify", {reply(200, sessionReply("at-9", "u9"))});

    // White space around the address is trimmed and capitals are lowered before use: the phase,
    // the note and the request body below all carry the same cleaned form.
    rig.model->sendCode("  Pilot@Example.COM \n");
    EXPECT_TRUE(rig.model->busy());
    rig.settle();
    EXPECT_EQ(rig.model->phase(), AccountModel::Phase::code("pilot@example.com"));
    EXPECT_EQ(rig.model->note(),
              (Note{"We've emailed a sign-in code to pilot@example.com. It can take a minute to arrive.", false}));
    EXPECT_EQ(bodyOf(rig.transport->requests.at(0))["email"], "pilot@example.com");

    rig.model->verifyCode("123 456");
    rig.settle();
    EXPECT_EQ(bodyOf(rig.transport->to("auth/v1/verify").at(0))["token"], "123456");
    EXPECT_EQ(rig.model->phase(), AccountModel::Phase::signedIn());
    ASSERT_TRUE(rig.model->record());
    EXPECT_EQ(rig.model->record()->session.userID, "u9");
    EXPECT_EQ(rig.store->stored, rig.model->record());
    EXPECT_EQ(rig.store->stored->service, kBase);
    EXPECT_EQ(rig.model->note(), (Note{"You're signed in.", false}));
    EXPECT_FALSE(rig.model->busy());
    EXPECT_GT(changes, 0);
}

TEST(AccountModel, EmailTestRefusesImplausibleAddresses) {
    // 243 letters and "@example.co" (11) make 254 characters, which pass; "@example.com" (12)
    // makes 255, which do not. The accented case has 249 letters and "@x.co" (5), again 254,
    // although its combining mark brings it to 256 bytes: a limit on bytes or code points would
    // refuse it.
    const std::string local = std::string(243, 'a');
    struct Case {
        std::string address;
        bool plausible;
    };
    // Plausible is looser than valid: doubled dots pass. The refused cases lack a local part, have
    // no @ or more than one, contain white space, or have a domain without a dot or with one at
    // its start or end.
    const Case cases[] = {
        {"pilot@example.com", true},
        {"a@b.c", true},
        {"a..b@x..y", true},
        {local + "@example.co", true},                    // 254 characters
        {local + "@example.com", false},                  // 255
        {std::string(249, 'e') + "\xCC\x81@x.co", true},  // combining marks do not count
        {"a@@b.c", false},
        {"a@b@c.d", false},
        {"@example.com", false},
        {"pi lot@example.com", false},
        {"pilot@exa\tmple.com", false},
        {"pilot@example.com\xC2\xA0", false},  // no-break space
        {"pilot@localhost", false},
        {"pilot@.example.com", false},
        {"pilot@example.com.", false},
        {"pilot", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccountModel::isPlausibleEmail(c.address), c.plausible) << c.address;
    }
}

TEST(AccountModel, RefusedInputMakesNoRequest) {
    ModelRig rig;
    rig.model->sendCode("not an address");
    EXPECT_EQ(rig.model->note(), AccountModel::noteText(AccountError::invalidEmail));
    EXPECT_FALSE(rig.model->busy());
    // Checked before anything is run, while a queued request would still be in the list.
    EXPECT_TRUE(rig.worker.jobs.empty());

    // The code step must be reached first, because verifyCode() in the email step leaves no note
    // to compare.
    rig.transport->script("auth/v1/otp", {reply(200)});
    rig.model->sendCode("a@b.co");
    rig.settle();
    // Five digits are too few and eleven too many. The fullwidth digits, and the Arabic-Indic six
    // (0xd9 0xa6) after five ASCII digits, show that only 0 to 9 count; a test for Unicode digits
    // would let both through.
    const std::string codes[] = {"12345", "12345678901", "12345a", "１２３４５６", "12345\xD9\xA6", ""};
    for (const auto& code : codes) {
        rig.model->verifyCode(code);
        EXPECT_EQ(rig.model->note(), (Note{"Enter the code from the email: 6 or more digits.", true})) << code;
        EXPECT_FALSE(rig.model->busy());
    }
    EXPECT_TRUE(rig.worker.jobs.empty());
    EXPECT_EQ(rig.transport->to("auth/v1/verify").size(), 0u);

    // A refused code leaves the code step in place, so the loop can try a second one; the single
    // scripted answer serves both.
    rig.transport->script("auth/v1/verify", {reply(403, R"({"error_code":"otp_expired"})")});
    for (const std::string code : {"123-456", " 1234567890\t"}) {
        rig.model->verifyCode(code);
        rig.settle();
    }
    const auto sent = rig.transport->to("auth/v1/verify");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(bodyOf(sent[0])["token"], "123456");
    EXPECT_EQ(bodyOf(sent[1])["token"], "1234567890");
}

TEST(AccountModel, GuardsIgnoreCallsOutOfTurn) {
    ModelRig rig;
    rig.model->verifyCode("123456");  // phase email
    EXPECT_FALSE(rig.model->note());

    rig.transport->script("auth/v1/otp", {reply(200)});
    rig.model->sendCode("a@b.co");
    rig.model->sendCode("c@d.co");    // busy
    rig.model->verifyCode("123456");  // busy, and not yet in code phase
    // The second sendCode() and the verifyCode() were dropped, not queued, so settle() cannot run
    // them later and the code step names the first address.
    EXPECT_EQ(rig.worker.jobs.size(), 1u);
    rig.settle();
    EXPECT_EQ(rig.model->phase(), AccountModel::Phase::code("a@b.co"));

    rig.transport->script("auth/v1/verify", {reply(200, sessionReply("t"))});
    rig.model->verifyCode("123456");
    rig.model->verifyCode("123456");  // busy
    EXPECT_EQ(rig.worker.jobs.size(), 1u);
    rig.settle();

    // Kept to compare with: a call ignored while signed in must not disturb the note already
    // shown.
    const auto note = rig.model->note();
    rig.model->sendCode("e@f.co");  // signed in: nothing, not even a note
    rig.model->verifyCode("123456");
    rig.model->useDifferentEmail();
    EXPECT_TRUE(rig.worker.jobs.empty());
    EXPECT_EQ(rig.model->note(), note);
    EXPECT_EQ(rig.model->phase(), AccountModel::Phase::signedIn());
}

TEST(AccountModel, FailedRequestsBecomeProblemNotesAndKeepThePhase) {
    struct Case {
        Answer answer;
        AccountError shown;
    };
    // The two transport errors share the offline note, while the three replies each get a note of
    // their own.
    const Case cases[] = {
        {TransportError::cannotConnect, AccountError::offline},
        {TransportError::badServerResponse, AccountError::offline},
        {reply(429), AccountError::tooManyRequests},
        {reply(400, R"({"error_code":"otp_expired"})"), AccountError::wrongOrExpiredCode},
        {reply(500), AccountError::server},
    };
    for (const auto& c : cases) {
        ModelRig rig;
        // The first sendCode() takes the 200 and reaches the code step; the second, further down,
        // takes the failure.
        rig.transport->script("auth/v1/otp", {reply(200), c.answer});
        rig.transport->script("auth/v1/verify", {c.answer});
        rig.model->sendCode("a@b.co");
        rig.settle();
        rig.model->verifyCode("123456");
        rig.settle();
        EXPECT_EQ(rig.model->note(), AccountModel::noteText(c.shown));
        EXPECT_EQ(rig.model->phase(), AccountModel::Phase::code("a@b.co"));

        rig.model->sendCode("z@b.co");  // a pending code stays pending when asking again fails
        rig.settle();
        EXPECT_EQ(rig.model->phase(), AccountModel::Phase::code("a@b.co"));
        EXPECT_FALSE(rig.model->busy());
        EXPECT_FALSE(rig.model->record());
    }
    // The loop compares notes with noteText() itself, so its wording is tied to message() here,
    // for one error.
    EXPECT_EQ(AccountModel::noteText(AccountError::invalidEmail).text, message(AccountError::invalidEmail));
}

TEST(AccountModel, StartingOverDuringVerificationDropsItsOutcome) {
    for (const bool succeeds : {true, false}) {
        ModelRig rig;
        rig.transport->script("auth/v1/otp", {reply(200)});
        rig.transport->script("auth/v1/verify", {succeeds ? reply(200, sessionReply("late")) : reply(403)});
        rig.model->sendCode("a@b.co");
        rig.settle();
        rig.model->verifyCode("123456");
        // Called while the verification is still in the worker queue: the phase goes back at once,
        // and the answer arrives later for an attempt already given up.
        rig.model->useDifferentEmail();
        EXPECT_EQ(rig.model->phase(), AccountModel::Phase::email());
        rig.settle();

        EXPECT_EQ(rig.model->phase(), AccountModel::Phase::email());
        EXPECT_FALSE(rig.model->record());
        // Holds for the 403 too: the failure of an abandoned attempt is not shown.
        EXPECT_FALSE(rig.model->note());
        EXPECT_FALSE(rig.model->busy());
        EXPECT_EQ(rig.store->saves, 0);
        const auto logouts = rig.transport->to("auth/v1/logout");
        // A code accepted too late has still opened a session on the service, which the model does
        // not keep, so it is ended with its own token. A refused code opened none, hence no
        // logout.
        ASSERT_EQ(logouts.size(), succeeds ? 1u : 0u);
        if (succeeds) {
            EXPECT_EQ(header(logouts[0], "Authorization"), "Bearer late");
        }
    }
}

TEST(AccountModel, CodePhaseComparesAddressesAsUnicodeText) {
    // The first address has the accented letter as one code point (U+00E9), the second as "e" and
    // U+0301. The bytes differ but the text is the same, so a plain string comparison would fail
    // here.
    EXPECT_EQ(AccountModel::Phase::code("jos\xC3\xA9@x.co"), AccountModel::Phase::code("jose\xCC\x81@x.co"));
    EXPECT_NE(AccountModel::Phase::code("a@x.co"), AccountModel::Phase::code("b@x.co"));
    // The step counts as well as the address: an empty address in the code step is not the email
    // step.
    EXPECT_NE(AccountModel::Phase::code(""), AccountModel::Phase::email());
}

TEST(AccountModel, SigningOutIsImmediateAndEndsTheSessionInTheBackground) {
    ModelRig rig(AccountRecord{session("u1", 1e9 + 3600, "old")});
    // The logout is made to fail, to show that signing out neither waits for the service nor
    // reports its failure.
    rig.transport->script("auth/v1/logout", {TransportError::cannotConnect});
    rig.model->signOut();
    EXPECT_FALSE(rig.model->record());
    EXPECT_EQ(rig.model->phase(), AccountModel::Phase::email());
    EXPECT_FALSE(rig.model->note());
    rig.settle();
    EXPECT_FALSE(rig.store->stored);
    EXPECT_FALSE(rig.model->note());
    ASSERT_EQ(rig.transport->to("auth/v1/logout").size(), 1u);
    // The request carries the old token although the model's record was already empty before the
    // queues ran.
    EXPECT_EQ(header(rig.transport->requests[0], "Authorization"), "Bearer old");

    rig.model->signOut();  // nothing held: nothing happens
    rig.settle();
    EXPECT_EQ(rig.transport->requests.size(), 1u);
}

TEST(AccountModel, AnswersAfterTheModelIsGoneAreDropped) {
    ModelRig rig;
    rig.transport->script("auth/v1/otp", {reply(200)});
    bool done = false;
    rig.model->sendCode("a@b.co", [&] { done = true; });
    // The model goes while its request is still queued. The job runs all the same, as the one
    // request shows, but the callback given to sendCode() is not called.
    rig.model.reset();
    rig.settle();
    EXPECT_FALSE(done);
    EXPECT_EQ(rig.transport->requests.size(), 1u);
}

}  // namespace
}  // namespace jovra::account
