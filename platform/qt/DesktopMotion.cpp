#include "platform/qt/DesktopMotion.h"

#include "ui/style/MotionPreference.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace jovra::DesktopMotion {
namespace {

std::optional<bool> gnomeEnableAnimations() {
    // g_settings_new() aborts on a schema that is not installed: look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return std::nullopt;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema) return std::nullopt;
    std::optional<bool> value;
    if (g_settings_schema_has_key(schema, "enable-animations")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        value = g_settings_get_boolean(settings, "enable-animations") != FALSE;
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return value;
}

std::optional<double> kdeFactor() {
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = std::string(home) + "/.config";
    } else {
        return std::nullopt;
    }
    std::ifstream file(folder + "/kdeglobals");
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return MotionPreference::kdeAnimationDurationFactor(text.str());
}

}  // namespace

bool reduced() { return MotionPreference::reduceMotion({gnomeEnableAnimations(), kdeFactor()}); }

}  // namespace jovra::DesktopMotion
