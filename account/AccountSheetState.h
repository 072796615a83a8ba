#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "account/AccountModel.h"

namespace jovra::account {

// What the account sheet shows and which of its controls work, worked out from
// the model's published fields and the texts of the sheet's two fields. The
// sheet draws this and nothing of its own.
struct AccountSheetState {
    using Page = AccountModel::Phase::Step;

    Page page = Page::email;
    std::string title;
    // The line under the title: the invitation, the address the code went to,
    // or the signed-in address.
    std::string detail;
    bool fieldEnabled = true;     // the e-mail or code field
    bool confirmEnabled = false;  // "Send Code" or "Sign In"; "Cancel" and "Done" always work
    bool othersEnabled = true;    // "Send a New Code", "Use a Different Email", "Sign Out"
    bool showsActivity = false;
    std::optional<AccountModel::Note> note;
    // The line that says a sign-in lasts for this run only; empty while a keyring keeps it.
    std::string memoryOnlyLine;

    static AccountSheetState make(const AccountModel::Phase& phase, bool busy,
                                  const std::optional<AccountModel::Note>& note,
                                  const std::optional<AccountRecord>& record, std::string_view email,
                                  std::string_view code, bool memoryOnly = false);
    static AccountSheetState of(const AccountModel& model, std::string_view email, std::string_view code);

    // Only blanks and tabs (any Unicode space separator); a line break is text,
    // as the model does its own trimming.
    static bool isBlank(std::string_view utf8);
};

namespace AccountSheetText {
inline constexpr const char* emailTitle = "Sign in to JOVRA";
inline constexpr const char* emailDetail =
    "Enter your email and we'll send you a code. No password needed. New to JOVRA? This creates your account.";
inline constexpr const char* emailPlaceholder = "Email address";
inline constexpr const char* sendCode = "Send Code";
inline constexpr const char* codeTitle = "Check your email";
inline constexpr const char* codePlaceholder = "Code";
inline constexpr const char* signIn = "Sign In";
inline constexpr const char* sendNewCode = "Send a New Code";
inline constexpr const char* differentEmail = "Use a Different Email";
inline constexpr const char* signedInTitle = "Your JOVRA account";
inline constexpr const char* readingDetail = "Reading your account from the keyring\u2026";
inline constexpr const char* memoryOnly =
    "No keyring (Secret Service) answered on this computer, so a sign-in lasts only until JOVRA Desktop quits.";
inline constexpr const char* signOut = "Sign Out";
inline constexpr const char* cancel = "Cancel";
inline constexpr const char* done = "Done";
// "Enter the code we sent to <address>."
std::string codeDetail(std::string_view address);
}  // namespace AccountSheetText

}  // namespace jovra::account
