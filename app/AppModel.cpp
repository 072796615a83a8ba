#include "app/AppModel.h"

#include "app/StorageReason.h"
#include "flight/FlightStore.h"
#include "sys/settings/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace jovra {
namespace {

const char* const sensitivityKey = "sensitivity";
const char* const leanKey = "leanEnabled";
const char* const keepOnTopKey = "keepOnTop";

double storedSensitivity(const UserDefaults* defaults) {
    if (!defaults) return 1.0;
    auto read = defaults->readDouble(sensitivityKey);
    // Absent reads as 0 and NaN fails both tests: both fall back to 1.0.
    if (read.found() && read.value >= 0.5 && read.value <= 2.0) return read.value;
    return 1.0;
}

}  // namespace

std::shared_ptr<AppModel> AppModel::make(CameraSource& camera, PoseOutput& sender, PoseSource& pipeline, AppHooks hooks,
                                         std::shared_ptr<UserDefaults> defaults) {
    std::shared_ptr<AppModel> model(new AppModel(camera, sender, pipeline, std::move(hooks), std::move(defaults)));
    model->start();
    return model;
}

AppModel::AppModel(CameraSource& camera, PoseOutput& sender, PoseSource& pipeline, AppHooks hooks,
                   std::shared_ptr<UserDefaults> defaults)
    : camera_(camera), sender_(sender), pipeline_(pipeline), hooks_(std::move(hooks)), defaults_(std::move(defaults)) {
    // Settings are read here without being written back.
    state_.sensitivity = storedSensitivity(defaults_.get());
    state_.leanEnabled = defaults_ ? defaults_->readBool(leanKey).valueOr(true) : true;
    state_.keepOnTop = defaults_ ? defaults_->readBool(keepOnTopKey).valueOr(false) : false;
}

AppModel::~AppModel() {
    if (cancelHelloTimer_) cancelHelloTimer_();
}

std::string AppModel::settingsResetNotice(const std::string& oldFile) {
    return "Your settings could not be read and were reset. The old file is kept as " + oldFile + ".";
}

std::string AppModel::folderInUseNotice(const std::string& folder) {
    return "Another JOVRA Desktop is recording flights in " + folder +
           ". While it runs, this one records none and sends no head movement to X-Plane.";
}

std::string AppModel::flightsNotSavedNotice(const std::string& folder, std::error_code error) {
    if (FlightStore::isNoRoom(error))
        return "No space left on the disk holding " + folder +
               ". Flights cannot be saved; they are saved once there is room, as long as JOVRA Desktop runs.";
    return "Flights cannot be saved in " + folder + " (" + StorageReason::text(error) + ").";
}

std::string AppModel::flightsInTheAirNotKeptNotice(const std::string& folder, std::error_code error) {
    return "Flights in the air cannot be kept in " + folder + " (" + StorageReason::text(error) +
           "). Each is saved when it ends, as long as JOVRA Desktop runs until then.";
}

void AppModel::showNotice(std::string notice) { setNotice(std::move(notice)); }

void AppModel::showStandingNotice(std::string notice) {
    standingNotice_ = notice;
    setNotice(std::move(notice));
}

void AppModel::withdrawNotice(const std::string& notice) {
    if (notice.empty()) return;
    if (standingNotice_ == notice) standingNotice_.reset();
    if (state_.notice == notice) setNotice(std::nullopt);
}

void AppModel::start() {
    if (defaults_ && defaults_->setAsideFile())
        state_.notice = settingsResetNotice(defaults_->setAsideFile()->string());
    pushSensitivity();
    sender_.setTranslationOn(state_.leanEnabled);
    if (!sender_.open()) state_.notice = socketNotice;
    if (hooks_.startTimer) {
        std::weak_ptr<AppModel> weak = weak_from_this();
        cancelHelloTimer_ = hooks_.startTimer(helloInterval, [weak] {
            if (auto model = weak.lock()) model->helloTick();
        });
    }
}

template <typename T>
void AppModel::assign(T& slot, T value, Field field) {
    slot = std::move(value);
    changed_.notify(field);
}

// The newest sentence shows. While the socket stays closed, or the link is left to
// another instance, its sentence comes back whenever nothing newer stands, so
// "Connecting…" never goes without a reason.
void AppModel::setNotice(std::optional<std::string> notice) {
    if (!notice && !sender_.isOpen()) notice = socketNotice;
    if (!notice) notice = standingNotice_;
    assign(state_.notice, std::move(notice), Field::notice);
}

void AppModel::pushSensitivity() {
    const float gain = static_cast<float>(state_.sensitivity);
    if (std::isfinite(gain)) sender_.setSensitivity(std::min(std::max(gain, 0.25f), 3.0f));
}

void AppModel::startTracking() {
    if (state_.isRunning) return;
    // Without its model no face is ever found: say which file is missing instead
    // of searching for good.
    if (const auto why = pipeline_.unavailable()) {
        setNotice(*why);
        return;
    }
    // Each press asks again: access may have been granted since.
    if (camera_.authorization() == CameraSource::Authorization::authorized) {
        beginTracking();
    } else {
        cameraDenied();
    }
}

void AppModel::beginTracking() {
    // A socket that failed before gets another chance with every start.
    if (!sender_.isOpen()) sender_.open();
    assign(state_.isRunning, true, Field::isRunning);
    assign(state_.camera, CameraStatus::of(CameraStatus::Kind::starting), Field::camera);
    setNotice(centerNotice);
    sender_.startOutput();
    camera_.start();
}

void AppModel::cameraDenied() {
    assign(state_.isRunning, false, Field::isRunning);
    assign(state_.camera, CameraStatus::of(CameraStatus::Kind::denied), Field::camera);
    setNotice(deniedNotice);
}

void AppModel::stopTracking() {
    if (!state_.isRunning) return;
    assign(state_.isRunning, false, Field::isRunning);
    sender_.resetOutput();
    sender_.stopOutput();
    camera_.stop();
    pipeline_.reset();
    assign(state_.isCentered, false, Field::isCentered);
    assign(state_.isPaused, false, Field::isPaused);
    assign(state_.camera, CameraStatus::of(CameraStatus::Kind::off), Field::camera);
    assign(state_.face, FaceState::searching, Field::face);
    assign(state_.confidence, 0.0f, Field::confidence);
    assign(state_.framesPerSecond, 0.0, Field::framesPerSecond);
    assign(state_.link, LinkState::idle, Field::link);
    setNotice(std::nullopt);
}

void AppModel::centerView() {
    if (!state_.isRunning) return;
    const double now = hooks_.uptime();
    if (pipeline_.centerOnLatest([now](double acceptedAt) { return now - acceptedAt <= centerMaxAge; })) {
        assign(state_.isCentered, true, Field::isCentered);
        setNotice(std::nullopt);
        return;
    }
    // While the camera has failed its notice says what to do; advice about the
    // face would hide it.
    if (!state_.camera.isDown()) setNotice(noFaceNotice);
}

void AppModel::togglePause() {
    if (!state_.isCentered) return;
    assign(state_.isPaused, !state_.isPaused, Field::isPaused);
    sender_.setPaused(state_.isPaused);
}

void AppModel::setSensitivity(double value) {
    assign(state_.sensitivity, value, Field::sensitivity);
    pushSensitivity();
    if (defaults_) defaults_->set(sensitivityKey, value);
}

void AppModel::setLeanEnabled(bool value) {
    assign(state_.leanEnabled, value, Field::leanEnabled);
    sender_.setTranslationOn(value);
    if (defaults_) defaults_->set(leanKey, value);
}

void AppModel::setKeepOnTop(bool value) {
    assign(state_.keepOnTop, value, Field::keepOnTop);
    if (defaults_) defaults_->set(keepOnTopKey, value);
}

void AppModel::handleCaptureEvent(const CaptureEvent& event) {
    if (!state_.isRunning) return;
    switch (event.kind) {
    case CaptureEvent::Kind::running: assign(state_.camera, CameraStatus::live(event.text), Field::camera); break;
    case CaptureEvent::Kind::failed:
        assign(state_.camera, CameraStatus::failed(event.text), Field::camera);
        setNotice(event.text);
        break;
    case CaptureEvent::Kind::noCamera:
        assign(state_.camera, CameraStatus::of(CameraStatus::Kind::noCamera), Field::camera);
        setNotice(noCameraNotice);
        break;
    case CaptureEvent::Kind::disconnected:
        assign(state_.camera, CameraStatus::of(CameraStatus::Kind::disconnected), Field::camera);
        sender_.resetOutput();
        pipeline_.reset();
        assign(state_.isCentered, false, Field::isCentered);
        assign(state_.isPaused, false, Field::isPaused);
        setNotice(disconnectedNotice);
        break;
    }
}

void AppModel::applySnapshot(const Snapshot& snapshot) {
    if (!state_.isRunning) return;
    // The model failed to load after Start: stop, and say why.
    if (snapshot.unavailable) {
        stopTracking();
        setNotice(*snapshot.unavailable);
        return;
    }
    if (snapshot.face != state_.face) assign(state_.face, snapshot.face, Field::face);
    assign(state_.confidence, snapshot.confidence, Field::confidence);
    assign(state_.framesPerSecond, snapshot.framesPerSecond, Field::framesPerSecond);
    if (snapshot.link != state_.link) assign(state_.link, snapshot.link, Field::link);
}

void AppModel::helloTick() {
    if (hooks_.shouldSayHello && hooks_.shouldSayHello(hooks_.uptime())) sender_.sendHello();
    // Snapshots come with frames: a camera that stalls would otherwise leave its last one shown.
    if (state_.isRunning) pipeline_.checkFrames();
}

void AppModel::shutdown() {
    if (cancelHelloTimer_) {
        cancelHelloTimer_();
        cancelHelloTimer_ = nullptr;
    }
    sender_.resetOutput();
    sender_.stopOutput();
    camera_.shutdown();
    sender_.close();
    if (hooks_.drainFeed) hooks_.drainFeed();
    if (hooks_.drainReview) hooks_.drainReview();
    if (hooks_.closeDiagnostics) hooks_.closeDiagnostics();
}

}  // namespace jovra
