#include "account/AccountSheetState.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace jovra::account {

std::string AccountSheetText::codeDetail(std::string_view address) {
    return "Enter the code we sent to " + std::string(address) + ".";
}

bool AccountSheetState::isBlank(std::string_view utf8) {
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c != '\t' && u_charType(c) != U_SPACE_SEPARATOR) {
            return false;
        }
    }
    return true;
}

AccountSheetState AccountSheetState::make(const AccountModel::Phase& phase, bool busy,
                                          const std::optional<AccountModel::Note>& note,
                                          const std::optional<AccountRecord>& record, std::string_view email,
                                          std::string_view code, bool memoryOnly) {
    namespace T = AccountSheetText;
    AccountSheetState s;
    s.page = phase.step;
    s.fieldEnabled = !busy;
    s.othersEnabled = !busy;
    s.showsActivity = busy;
    s.note = note;
    if (memoryOnly) {
        s.memoryOnlyLine = T::memoryOnly;
    }
    switch (phase.step) {
    case Page::email:
        s.title = T::emailTitle;
        s.detail = T::emailDetail;
        s.confirmEnabled = !busy && !isBlank(email);
        break;
    case Page::code:
        s.title = T::codeTitle;
        s.detail = T::codeDetail(phase.address);
        s.confirmEnabled = !busy && !isBlank(code);
        break;
    case Page::reading:
        // The signed-in page, waiting: nothing says "signed out" until the keyring has.
        s.title = T::signedInTitle;
        s.detail = T::readingDetail;
        s.othersEnabled = false;
        s.showsActivity = true;
        s.confirmEnabled = true;  // "Done"
        break;
    case Page::signedIn:
        s.title = T::signedInTitle;
        s.detail = record ? record->session.email : std::string();
        s.confirmEnabled = true;  // "Done"
        break;
    }
    return s;
}

AccountSheetState AccountSheetState::of(const AccountModel& model, std::string_view email, std::string_view code) {
    return make(model.phase(), model.busy(), model.note(), model.record(), email, code, model.memoryOnly());
}

}  // namespace jovra::account
