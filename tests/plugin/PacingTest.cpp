// What paces the plug-in's output: report timers and the log throttle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LogThrottle.h"
#include "Reports.h"

namespace {

TEST(ReportTimer, ASlowFrameFiresOnceAndKeepsThePhase) {
    struct Case {
        float timer, dt;
        bool fires;
        float after;
    };
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         {Case{0.25f, 0.5f, false, 0.75f}, Case{0.75f, 0.25f, true, 0.0f}, Case{0.25f, 1.0f, true, 0.25f},
          Case{0.25f, 2.5f, true, 0.75f}, Case{0.5f, 3600.25f, true, 0.75f}, Case{0.25f, inf, true, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.timer << " + " << c.dt);
        float timer = c.timer;
        EXPECT_EQ(AdvanceReportTimer(timer, c.dt, 1.0f), c.fires);
        EXPECT_FLOAT_EQ(timer, c.after);
    }
}

TEST(LogThrottle, OneLineASecondAndTheCountOfTheRest) {
    LogThrottle t;
    EXPECT_TRUE(t.admit(100.0));
    EXPECT_EQ(t.takeHeldBack(), 0u);
    for (double at : {100.1, 100.5, 100.99}) EXPECT_FALSE(t.admit(at));
    EXPECT_FALSE(t.heldBackDue(100.999));
    // The next line of the kind carries the count...
    EXPECT_TRUE(t.admit(101.0));
    EXPECT_EQ(t.takeHeldBack(), 3u);
    // ...or, when none comes, a line of its own once the second is over.
    EXPECT_FALSE(t.admit(101.2));
    EXPECT_FALSE(t.admit(101.3));
    EXPECT_FALSE(t.heldBackDue(101.5));
    EXPECT_TRUE(t.heldBackDue(102.1));
    EXPECT_EQ(t.takeHeldBack(), 2u);
    EXPECT_FALSE(t.heldBackDue(105.0));  // nothing held back
    EXPECT_FALSE(t.admit(102.5));        // that count line was the second's line
    EXPECT_TRUE(t.admit(103.2));
}

}  // namespace
