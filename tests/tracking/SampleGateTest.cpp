#include "tracking/SampleGate.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jovra;
using V = SampleGate::Verdict;

namespace {
HeadPose at(float x, float z = -0.6f, float yaw = 0) { return {x, 0, z, yaw, 0, 0}; }
}  // namespace

TEST(SampleGate, SingleSampleChecks) {
    const float nan = NAN;
    const struct {
        HeadPose pose;
        double fit;
        float confidence;
        V verdict;
    } cases[] = {
        {at(0), 0.02, 0.9f, V::accept},
        {at(0, -0.1f), 0.02, 0.9f, V::rejectInvalid},
        {at(0, -0.15f), 0.02, 0.9f, V::accept},
        {at(0, -2.0f), 0.02, 0.9f, V::accept},
        {at(0, -2.01f), 0.02, 0.9f, V::rejectInvalid},
        {at(0, 0.6f), 0.02, 0.9f, V::rejectInvalid},
        {at(1.0f), 0.02, 0.9f, V::accept},
        {at(1.01f), 0.02, 0.9f, V::rejectInvalid},
        {{0, -1.01f, -0.6f, 0, 0, 0}, 0.02, 0.9f, V::rejectInvalid},
        {at(0, -0.6f, 75), 0.02, 0.9f, V::accept},
        {at(0, -0.6f, -75.1f), 0.02, 0.9f, V::rejectInvalid},
        {{0, 0, -0.6f, 0, 76, 0}, 0.02, 0.9f, V::rejectInvalid},
        {{0, 0, -0.6f, 0, 0, -76}, 0.02, 0.9f, V::rejectInvalid},
        {{0, nan, -0.6f, 0, 0, 0}, 0.02, 0.9f, V::rejectInvalid},
        {at(0), nan, 0.9f, V::rejectInvalid},
        {at(0), 0.02, nan, V::rejectInvalid},
        {at(0), 0.08, 0.9f, V::accept},
        {at(0), 0.0801, 0.9f, V::rejectFit},
        {at(0), 0.02, 0.3f, V::accept},
        {at(0), 0.02, 0.29f, V::rejectFit},
    };
    SampleGate::Limits once;
    once.jumpsBeforeReacquire = 1;  // every sound sample is accepted at once
    for (const auto& c : cases) {
        SampleGate gate(once);
        EXPECT_EQ(gate.evaluate(c.pose, c.fit, c.confidence, 1.0), c.verdict)
            << c.pose.x << " " << c.pose.z << " " << c.pose.yaw << " fit " << c.fit << " conf " << c.confidence;
    }
}

TEST(SampleGate, SequencesConfirmNewPositions) {
    struct Step {
        double t;
        HeadPose pose;
        V verdict;
        double fit = 0.02;
    };
    const std::vector<std::vector<Step>> sequences = {
        // Start: two rejected, the third consistent sample is accepted, then steady.
        {{0.0, at(0), V::rejectUnconfirmed},
         {0.033, at(0), V::rejectUnconfirmed},
         {0.066, at(0), V::accept},
         {0.1, at(0.001f), V::accept}},
        // 8 cm in 1/30 s is within 1.0 * 0.033 + 0.05 m.
        {{0, at(0), V::rejectUnconfirmed},
         {0.02, at(0), V::rejectUnconfirmed},
         {0.04, at(0), V::accept},
         {0.04 + 1.0 / 30, at(0.08f), V::accept},
         {0.04 + 2.0 / 30, at(0.2f), V::rejectJump}},
        // A 30° turn is a jump: it and the next consistent one are rejected, the third is taken.
        {{0, at(0), V::rejectUnconfirmed},
         {0.03, at(0), V::rejectUnconfirmed},
         {0.06, at(0), V::accept},
         {0.09, at(0, -0.6f, 30), V::rejectJump},
         {0.12, at(0, -0.6f, 31), V::rejectJump},
         {0.15, at(0, -0.6f, 32), V::accept}},
        // Once the last accepted sample is older than the window the rejection is "unconfirmed".
        {{0, at(0), V::rejectUnconfirmed},
         {0.1, at(0), V::rejectUnconfirmed},
         {0.2, at(0), V::accept},
         {0.3, at(0, -0.6f, 30), V::rejectJump},
         {0.46, at(0, -0.6f, 30), V::rejectUnconfirmed},
         {0.6, at(0, -0.6f, 30), V::accept}},
        // A gap restarts confirmation, and a jump inside a run starts the run again.
        {{0, at(0), V::rejectUnconfirmed},
         {0.03, at(0), V::rejectUnconfirmed},
         {0.06, at(0), V::accept},
         {0.5, at(0), V::rejectUnconfirmed},
         {0.53, at(0.5f), V::rejectUnconfirmed},
         {0.56, at(0.5f), V::rejectUnconfirmed},
         {0.59, at(0.5f), V::accept}},
        // Badly fitted frames neither break a run nor count in it.
        {{0, at(0), V::rejectUnconfirmed},
         {0.03, at(0), V::rejectFit, 0.5},
         {0.06, at(0), V::rejectUnconfirmed},
         {0.09, at(5), V::rejectInvalid},
         {0.12, at(0), V::accept}},
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        SampleGate gate;
        for (const auto& step : sequences[i])
            EXPECT_EQ(gate.evaluate(step.pose, step.fit, 0.9f, step.t), step.verdict)
                << "sequence " << i << " at " << step.t;
    }
}

TEST(SampleGate, ResetForgetsTheLastSample) {
    SampleGate gate;
    for (double t : {0.0, 0.03, 0.06}) gate.evaluate(at(0), 0.02, 0.9f, t);
    EXPECT_EQ(gate.evaluate(at(0), 0.02, 0.9f, 0.09), V::accept);
    gate.reset();
    EXPECT_EQ(gate.evaluate(at(0), 0.02, 0.9f, 0.12), V::rejectUnconfirmed);
}
