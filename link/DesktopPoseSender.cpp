/*
 * Turns head poses that arrive at camera rate into a steadier stream of packets at 120 a second.
 * submit() picks a pose, filters it relative to the neutral one and starts a glide toward it.
 * tick(), run by the timer, samples that glide, smooths it with dead bands and a speed limit, and
 * sends the result. The two share their state under lock_, and neither yields anything until there
 * is a socket and centerView() has set the neutral pose.
 */
#include "link/DesktopPoseSender.h"

#include "link/UdpSocket.h"
#include "sys/dispatch/StrictTimer.h"
#include "sys/dispatch/Uptime.h"

#include <algorithm>
#include <cmath>

namespace jovra {

namespace {

// Shaping constants.
constexpr double faceLossHoldSec = 0.6;
constexpr double edgeHoldSec = 2.0;
// Both edge angles are compared with the pose relative to neutral, before sensitivity scales it.
constexpr float edgeYawDeg = 25;
constexpr float edgePitchDeg = 20;
constexpr double rotationDeadBandDeg = 0.15;
constexpr double translationDeadBandM = 0.0005;
constexpr double translationSpeedLimit = 0.5;  // m/s
constexpr double translationFadePerSec = 2.0;
constexpr double trackedFreshSec = 0.25;
// After a stall, a tick counts as at most this long, so translation moves no more than 0.5 * 0.1 =
// 0.05 m in it.
constexpr double maxTickStepSec = 0.1;
// A glide outlasts the expected frame interval, so a slightly late frame still finds the view
// moving: at 1/30 s it lasts about 42 ms, and an on-time frame replaces it at 80 percent.
constexpr double glideStretch = 1.25;
constexpr double tickIntervalSec = 1.0 / 120.0;

// The order is x, y, z, yaw, pitch, roll, and submit() indexes it that way.
std::array<OneEuroFilter, 6> filterTable() {
    const OneEuroFilter translation(0.4, 1.5, 1.0);
    const OneEuroFilter rotation(0.8, 0.01, 1.0);
    return {translation, translation, translation, rotation, rotation, rotation};
}

double length(const std::array<double, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

std::array<double, 3> minus(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

std::array<double, 3> scaled(const std::array<double, 3>& v, double k) { return {v[0] * k, v[1] * k, v[2] * k}; }

// `target` minus `band` along the way from `current`: the output trails the target by
// exactly the band, and does not move while the target stays inside it.
std::array<double, 3> trailWithin(const std::array<double, 3>& current, const std::array<double, 3>& target,
                                  double band) {
    const auto d = minus(target, current);
    const double n = length(d);
    // Also catches n = 0, which would otherwise divide by zero below. With a band of 0.15, a
    // target 1.0 away on one axis moves the output by 0.85.
    if (n <= band) return current;
    return minus(target, scaled(d, band / n));
}

// The weight scales translation only; rotation is sent in full.
PosePacket::Fields fieldsOf(bool tracked, std::uint32_t sequence, double sendTime, const DesktopPoseSender::Axes& axes,
                            double translationWeight) {
    PosePacket::Fields f;
    f.tracked = tracked;
    f.sequence = sequence;
    f.sendTime = sendTime;
    f.x = static_cast<float>(axes.translation[0] * translationWeight);
    f.y = static_cast<float>(axes.translation[1] * translationWeight);
    f.z = static_cast<float>(axes.translation[2] * translationWeight);
    f.yaw = static_cast<float>(axes.rotation[0]);
    f.pitch = static_cast<float>(axes.rotation[1]);
    f.roll = static_cast<float>(axes.rotation[2]);
    return f;
}

}  // namespace

DesktopPoseSender::Axes DesktopPoseSender::Glide::position(double now) const {
    double u = (now - start) / duration;
    // A zero duration sampled at the start gives 0 / 0, and clamp would pass that NaN on; it
    // counts as arrived instead.
    u = std::isnan(u) ? 1.0 : std::clamp(u, 0.0, 1.0);
    Axes p;
    for (int i = 0; i < 3; ++i) {
        p.rotation[i] = from.rotation[i] + (to.rotation[i] - from.rotation[i]) * u;
        p.translation[i] = from.translation[i] + (to.translation[i] - from.translation[i]) * u;
    }
    return p;
}

std::shared_ptr<DesktopPoseSender> DesktopPoseSender::make(std::uint16_t port, Clock clock, DatagramHandler onDatagram,
                                                           LinkOwner ownsLink) {
    // Shared ownership is required, since startOutput() calls weak_from_this().
    return std::shared_ptr<DesktopPoseSender>(
        new DesktopPoseSender(port, std::move(clock), std::move(onDatagram), std::move(ownsLink)));
}

DesktopPoseSender::DesktopPoseSender(std::uint16_t port, Clock clock, DatagramHandler onDatagram, LinkOwner ownsLink)
    : filters_(filterTable()),
      port_(port),
      clock_(std::move(clock)),
      onDatagram_(std::move(onDatagram)),
      ownsLink_(std::move(ownsLink)) {}

DesktopPoseSender::~DesktopPoseSender() {
    stopOutput();
    close();
}

void DesktopPoseSender::centerView(const HeadPose& neutral) {
    std::lock_guard guard(lock_);
    neutral_ = neutral;
    // The glide and the filter history are measured from the old neutral, so keeping them would
    // make the view slide over from there.
    resetFiltersLocked();
}

void DesktopPoseSender::setPaused(bool paused) {
    std::lock_guard guard(lock_);
    paused_ = paused;
}

void DesktopPoseSender::setSensitivity(float sensitivity) {
    std::lock_guard guard(lock_);
    sensitivity_ = sensitivity;
}

void DesktopPoseSender::setTranslationOn(bool on) {
    std::lock_guard guard(lock_);
    translationOn_ = on;
}

void DesktopPoseSender::resetFilterBankLocked() { filters_ = filterTable(); }

// The caller holds lock_, as for the other methods ending in Locked.
void DesktopPoseSender::resetFiltersLocked() {
    resetFilterBankLocked();
    faceLossHold_ = {};
    edge_.reset();
    // Keeps the next pose from counting as a restart; the filters are already new and the empty
    // glide_ makes it start in place.
    wasTracked_ = true;
    glide_.reset();
    latest_.reset();
    output_.reset();
    lastTickAt_.reset();
    // Jumps to its end value here, whereas tick() fades it.
    translationWeight_ = translationOn_ ? 1.0 : 0.0;
}

void DesktopPoseSender::resetOutput() {
    std::lock_guard guard(lock_);
    // Without a neutral pose, submit() and tick() return nothing until centerView() is called
    // again. The sequence number and frame interval are kept.
    neutral_.reset();
    paused_ = false;
    resetFiltersLocked();
    firstSendAt_.reset();
    lastStatusAt_.reset();
    lastStatus_.reset();
    endToEndMs_.reset();
}

std::optional<PosePacket::Fields> DesktopPoseSender::submit(const HeadPose& pose, bool tracked, double now) {
    std::lock_guard guard(lock_);
    if (!socket_ || !neutral_) return std::nullopt;

    // Which pose to shape: this frame's, the last tracked one for a short face
    // loss, a pose at the edge of the range for longer (the face is often lost
    // there because the head turned away), else none.
    HeadPose chosen = pose;
    bool havePose = false;
    if (tracked) {
        faceLossHold_.lastTracked = Timed{pose, now};
        const HeadPose rel = pose.relative(*neutral_);
        if (std::fabs(rel.yaw) >= edgeYawDeg || std::fabs(rel.pitch) >= edgePitchDeg)
            edge_ = Timed{pose, now};
        else
            edge_.reset();
        havePose = true;
    } else if (faceLossHold_.lastTracked && now - faceLossHold_.lastTracked->at < faceLossHoldSec) {
        chosen = faceLossHold_.lastTracked->pose;
        havePose = true;
    } else if (edge_ && now - edge_->at < edgeHoldSec) {
        // The edge pose carries the time of the last tracked frame, so this covers ages from 0.6
        // to 2.0 s. A face lost at yaw 30 is held for 2 s, one lost at yaw 10 for 0.6 s.
        chosen = edge_->pose;
        havePose = true;
    }
    // Pausing overrides the choice above, and the frame counts as having a pose even when no face
    // is seen.
    if (paused_) {
        chosen = *neutral_;
        havePose = true;
    }

    // A pose after a gap starts afresh rather than sliding over from a stale one.
    const bool restart = havePose && !wasTracked_;
    if (restart) resetFilterBankLocked();
    wasTracked_ = havePose;

    const HeadPose r = chosen.relative(*neutral_);
    const float s = sensitivity_;
    Axes to;
    to.translation = {filters_[0].filter(r.x, now), filters_[1].filter(r.y, now), filters_[2].filter(r.z, now)};
    to.rotation = {filters_[3].filter(r.yaw * s, now), filters_[4].filter(r.pitch * s, now),
                   filters_[5].filter(r.roll * s, now)};

    if (latest_ && now > latest_->at) {
        // A long camera gap nudges the estimate; it does not become the interval.
        const double d = std::clamp(now - latest_->at, 1.0 / 60.0, 1.0 / 15.0);
        // Moves a tenth of the way: from 33.3 ms, a frame 50 ms after the last gives 35 ms.
        frameInterval_ += (d - frameInterval_) * 0.1;
    }
    latest_ = Latest{havePose, now};

    // Starting where the old glide stands now keeps the motion continuous when a frame arrives
    // before that glide has ended.
    const Axes from = (restart || !glide_) ? to : glide_->position(now);
    glide_ = Glide{from, to, now, frameInterval_ * glideStretch};
    if (restart) output_.reset();  // the next tick jumps straight onto the glide

    // Nothing is sent from here, and the number is the one already in use; tick() alone advances
    // it.
    return fieldsOf(havePose, sequence_, now, to, translationWeight_);
}

std::optional<PosePacket::Fields> DesktopPoseSender::tick() {
    if (!ownsLink()) return std::nullopt;
    const double now = clock_();
    PosePacket::Fields fields;
    std::shared_ptr<UdpSocket> socket;
    {
        std::lock_guard guard(lock_);
        if (!socket_ || !neutral_ || !glide_ || !latest_) return std::nullopt;
        // The first tick has no predecessor and counts as zero time; the output starts on the
        // glide anyway.
        const double dt = lastTickAt_ ? std::clamp(now - *lastTickAt_, 0.0, maxTickStepSec) : 0.0;
        lastTickAt_ = now;

        const Axes target = glide_->position(now);
        if (!output_) {
            output_ = target;
        } else {
            Axes& out = *output_;
            out.rotation = trailWithin(out.rotation, target.rotation, rotationDeadBandDeg);
            // Translation also obeys a speed limit, so a jump in the lean estimate
            // never throws the view across the cockpit.
            const auto candidate = trailWithin(out.translation, target.translation, translationDeadBandM);
            auto step = minus(candidate, out.translation);
            const double limit = translationSpeedLimit * dt;
            const double n = length(step);
            // At 120 ticks a second the limit is about 0.0042 m, so a jump of 0.1 m takes some 24
            // ticks. As limit is never negative, n is above zero when it divides.
            if (n > limit) step = scaled(step, limit / n);
            for (int i = 0; i < 3; ++i) out.translation[i] += step[i];
        }

        // A full fade takes half a second, so switching translation does not jolt the view.
        translationWeight_ = translationOn_ ? std::min(1.0, translationWeight_ + translationFadePerSec * dt)
                                            : std::max(0.0, translationWeight_ - translationFadePerSec * dt);
        // If submit() stops being called, packets go on with the last output but are marked
        // untracked after 0.25 s.
        const bool tracked = latest_->tracked && now - latest_->at <= trackedFreshSec;
        ++sequence_;  // wraps at 2^32
        fields = fieldsOf(tracked, sequence_, now, *output_, translationWeight_);
        if (!firstSendAt_) firstSendAt_ = now;
        lastPoseSentAt_ = now;
        // Copied so the send can run after the lock is released and not hold up submit().
        socket = socket_;
    }
    // The socket stays open while we hold it, even if close() runs meanwhile.
    socket->sendTo(PosePacket::encode(fields), port_);
    return fields;
}

void DesktopPoseSender::startOutput() {
    std::lock_guard guard(lock_);
    if (timer_) return;
    // The sender owns the timer, so a strong reference in its callback would keep both alive
    // forever.
    std::weak_ptr<DesktopPoseSender> weak = weak_from_this();
    timer_ = std::make_unique<StrictTimer>(
        "com.velmorth.jovra.desktop.output", tickIntervalSec, uptime(),
        [weak] {
            if (auto sender = weak.lock()) sender->tick();
        },
        QueuePriority::userInteractive);
}

void DesktopPoseSender::stopOutput() {
    std::unique_ptr<StrictTimer> timer;
    {
        std::lock_guard guard(lock_);
        // Only moved out here: destroying it under the lock would deadlock with a tick waiting for
        // that lock.
        timer = std::move(timer_);
    }
    timer.reset();  // waits for a running tick, which takes the lock
}

double DesktopPoseSender::frameInterval() const {
    std::lock_guard guard(lock_);
    return frameInterval_;
}

double DesktopPoseSender::translationWeight() const {
    std::lock_guard guard(lock_);
    return translationWeight_;
}

// The number last used; the next packet carries this plus one.
std::uint32_t DesktopPoseSender::sequence() const {
    std::lock_guard guard(lock_);
    return sequence_;
}

void DesktopPoseSender::setSequenceForTesting(std::uint32_t sequence) {
    std::lock_guard guard(lock_);
    sequence_ = sequence;
}

const char* DesktopPoseSender::linkName(Link link) {
    switch (link) {
    case Link::idle: return "idle";
    case Link::waiting: return "waiting";
    case Link::connected: return "connected";
    case Link::notResponding: return "notResponding";
    case Link::updateRequired: return "updateRequired";
    }
    return "";
}

}  // namespace jovra
