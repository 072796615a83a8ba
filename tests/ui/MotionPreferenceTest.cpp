#include "ui/style/MotionPreference.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace jovra::MotionPreference;

TEST(MotionPreference, EitherDesktopCanAskForLessMotionAndSilenceKeepsIt) {
    struct Case {
        std::optional<bool> gnome;
        std::optional<double> kde;
        bool reduce;
    };
    for (const Case& c :
         {Case{std::nullopt, std::nullopt, false}, Case{true, std::nullopt, false}, Case{false, std::nullopt, true},
          Case{std::nullopt, 1.0, false}, Case{std::nullopt, 0.25, false}, Case{std::nullopt, 0.0, true},
          Case{true, 0.0, true}, Case{false, 2.0, true}}) {
        EXPECT_EQ(reduceMotion({c.gnome, c.kde}), c.reduce)
            << "gnome " << (c.gnome ? int(*c.gnome) : -1) << " kde " << c.kde.value_or(-1);
    }
}

TEST(MotionPreference, ReadsTheAnimationFactorOfTheKdeGroupOnly) {
    struct Case {
        std::string text;
        std::optional<double> factor;
    };
    for (const Case& c : {
             Case{"[KDE]\nAnimationDurationFactor=0\n", 0.0},
             Case{"[General]\nColorScheme=Breeze\n\n[KDE]\r\nLookAndFeelPackage=x\r\nAnimationDurationFactor = 0.5\r\n",
                  0.5},
             Case{"[General]\nAnimationDurationFactor=0\n", std::nullopt},  // another group's key
             Case{"[KDE]\n# AnimationDurationFactor=0\n", std::nullopt},
             Case{"[KDE]\nAnimationDurationFactor=fast\n", std::nullopt},
             Case{"[KDE]\nAnimationDurationFactor=0\n[KDE][$i]\n", 0.0},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(kdeAnimationDurationFactor(c.text), c.factor) << c.text;
    }
}

}  // namespace
