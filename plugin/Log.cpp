#include "Log.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

#include "xplm/XPLM.h"

namespace {

// The simulator may run under any locale; our numbers are always written with a
// decimal point so that the log reads the same everywhere.
locale_t ClassicLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

void Log(const char* format, ...) {
    char text[512];
    locale_t c = ClassicLocale();
    locale_t previous = c ? uselocale(c) : static_cast<locale_t>(0);
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (previous) uselocale(previous);
    if (n < 0) text[0] = '\0';
    XPLMDebugString("KVXT: ");
    XPLMDebugString(text);
    XPLMDebugString("\n");
}
