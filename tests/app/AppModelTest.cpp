#include "app/AppModel.h"

#include "flightbar/FlightBarControl.h"
#include "app/HotKeyAction.h"
#include "app/StorageNotices.h"
#include "sys/dispatch/MainQueue.h"

#include "sys/dispatch/SerialQueue.h"
#include "sys/settings/UserDefaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace jovra;
namespace fs = std::filesystem;
using Log = std::vector<std::string>;

struct FakeCamera : CameraSource {
    explicit FakeCamera(Log& log) : log(log) {}
    void setOnFrame(FrameHandler) override {}
    void setOnEvent(EventHandler) override {}
    void start() override { log.push_back("camera.start"); }
    void stop() override { log.push_back("camera.stop"); }
    void shutdown() override { log.push_back("camera.shutdown"); }
    SerialQueue& videoQueue() override { return video; }
    Authorization authorization() const override { return access; }
    Log& log;
    Authorization access = Authorization::authorized;
    SerialQueue video{"test.video"};
};

struct FakeSender : PoseOutput {
    explicit FakeSender(Log& log) : log(log) {}
    bool open() override {
        log.push_back("sender.open");
        opened = opens;
        return opened;
    }
    bool isOpen() override { return opened; }
    void close() override { log.push_back("sender.close"); }
    void startOutput() override { log.push_back("sender.startOutput"); }
    void stopOutput() override { log.push_back("sender.stopOutput"); }
    void resetOutput() override { log.push_back("sender.resetOutput"); }
    void setSensitivity(float gain) override { sensitivity = gain; }
    void setTranslationOn(bool on) override { translationOn = on; }
    void setPaused(bool value) override { paused = value; }
    void sendHello() override { log.push_back("sender.hello"); }
    Log& log;
    bool opens = true;
    bool opened = false;
    float sensitivity = -1;
    bool translationOn = false;
    bool paused = false;
};

struct FakePipeline : PoseSource {
    explicit FakePipeline(Log& log) : log(log) {}
    bool centerOnLatest(const std::function<bool(double)>& fresh) override {
        centred = acceptedAt && fresh(*acceptedAt);
        return centred;
    }
    void reset() override { log.push_back("pipeline.reset"); }
    void checkFrames() override { log.push_back("pipeline.checkFrames"); }
    std::optional<std::string> unavailable() override { return unavailableText; }
    Log& log;
    std::optional<std::string> unavailableText;
    std::optional<double> acceptedAt;  // uptime of the latest accepted pose
    bool centred = false;              // the sender was given it as neutral
};

class AppModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("app-model-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::shared_ptr<UserDefaults> defaults(const std::string& json = "{}") {
        std::ofstream(dir / "settings.json") << json;
        return std::make_shared<UserDefaults>(dir / "settings.json");
    }

    std::shared_ptr<AppModel> make(std::shared_ptr<UserDefaults> settings = nullptr) {
        AppHooks hooks;
        hooks.uptime = [this] { return now; };
        hooks.startTimer = [this](double interval, std::function<void()> tick) {
            timerInterval = interval;
            this->tick = tick;
            return std::function<void()>([this] { log.push_back("timer.cancel"); });
        };
        hooks.shouldSayHello = [this](double) { return sayHello; };
        hooks.drainFeed = [this] { log.push_back("feed.drain"); };
        hooks.drainReview = [this] { log.push_back("review.drain"); };
        hooks.closeDiagnostics = [this] { log.push_back("diagnostics.close"); };
        return AppModel::make(camera, sender, pipeline, hooks, std::move(settings));
    }

    // A running, centred model with a face accepted just now.
    std::shared_ptr<AppModel> centred() {
        auto model = make();
        model->startTracking();
        pipeline.acceptedAt = now;
        model->centerView();
        return model;
    }

    Log log;
    FakeCamera camera{log};
    FakeSender sender{log};
    FakePipeline pipeline{log};
    double now = 100;
    bool sayHello = false;
    double timerInterval = 0;
    std::function<void()> tick;
    fs::path dir;
};

TEST_F(AppModelTest, ReadsStoredSettingsWithinBoundsOnly) {
    struct Case {
        const char* json;
        double sensitivity;
        bool lean;
        bool keepOnTop;
    } cases[] = {
        {R"({"sensitivity":2.0})", 2.0, true, false},
        {R"({"sensitivity":0.5,"leanEnabled":false,"keepOnTop":true})", 0.5, false, true},
        {R"({"sensitivity":2.01})", 1.0, true, false},
        {R"({"sensitivity":0.49})", 1.0, true, false},
        {R"({"sensitivity":0})", 1.0, true, false},
        {R"({"sensitivity":"NaN"})", 1.0, true, false},
        {R"({"sensitivity":"fast","leanEnabled":"off","keepOnTop":"yes"})", 1.0, true, false},
        {"{}", 1.0, true, false},
    };
    for (const auto& c : cases) {
        auto model = make(defaults(c.json));
        EXPECT_EQ(model->state().sensitivity, c.sensitivity) << c.json;
        EXPECT_EQ(model->state().leanEnabled, c.lean) << c.json;
        EXPECT_EQ(model->state().keepOnTop, c.keepOnTop) << c.json;
        EXPECT_EQ(sender.sensitivity, static_cast<float>(c.sensitivity));
        EXPECT_EQ(sender.translationOn, c.lean);
    }
    // Reading writes nothing back.
    EXPECT_FALSE(UserDefaults(dir / "settings.json").contains("leanEnabled"));
}

TEST_F(AppModelTest, DamagedSettingsAreResetAndTheNoticeSaysWhereTheOldFileIs) {
    testing::internal::CaptureStderr();
    auto model = make(defaults("{\"sensitivity\": 1."));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(model->state().notice.has_value());
    EXPECT_NE(model->state().notice->find((dir / "settings.json.unreadable-").string()), std::string::npos)
        << *model->state().notice;
    EXPECT_EQ(model->state().sensitivity, 1.0);
    // Said once: the next start reads the new file and says nothing.
    EXPECT_EQ(make(std::make_shared<UserDefaults>(dir / "settings.json"))->state().notice, std::nullopt);
}

TEST_F(AppModelTest, SettingsAreStoredAsGivenAndClampedInTheSender) {
    auto settings = defaults();
    auto model = make(settings);
    int notices = 0;
    model->changed().subscribe([&](AppModel::Field) { ++notices; });
    model->setSensitivity(3.5);
    EXPECT_EQ(sender.sensitivity, 3.0f);
    model->setSensitivity(0.1);
    EXPECT_EQ(sender.sensitivity, 0.25f);
    model->setSensitivity(3.5);
    model->setLeanEnabled(false);
    model->setLeanEnabled(false);  // an equal value still notifies and stores
    model->setKeepOnTop(true);
    EXPECT_FALSE(sender.translationOn);
    EXPECT_EQ(notices, 6);
    UserDefaults stored(dir / "settings.json");
    EXPECT_EQ(stored.readDouble("sensitivity").value, 3.5);
    EXPECT_FALSE(stored.readBool("leanEnabled").value);
    EXPECT_TRUE(stored.readBool("keepOnTop").value);
    // The next launch rejects the out-of-range value.
    EXPECT_EQ(make(std::make_shared<UserDefaults>(dir / "settings.json"))->state().sensitivity, 1.0);
}

TEST_F(AppModelTest, AMissingLandmarkModelStopsTrackingAndSaysWhy) {
    const std::string why = "The face landmark model /x.dat is missing or cannot be read. Install libdlib-data.";
    // Known before Start: tracking does not start.
    pipeline.unavailableText = why;
    auto model = make();
    log.clear();
    model->startTracking();
    EXPECT_FALSE(model->state().isRunning);
    EXPECT_EQ(model->state().camera, CameraStatus::of(CameraStatus::Kind::off));
    EXPECT_EQ(model->state().notice, why);
    EXPECT_EQ(log, Log{});

    // Known only after Start (the model was still loading): tracking stops.
    pipeline.unavailableText.reset();
    model->startTracking();
    ASSERT_TRUE(model->state().isRunning);
    TrackingPipeline::Snapshot snapshot{FaceState::searching, 0, 30, LinkState::waiting, std::nullopt};
    snapshot.unavailable = why;
    model->applySnapshot(snapshot);
    EXPECT_FALSE(model->state().isRunning);
    EXPECT_EQ(model->state().face, FaceState::searching);
    EXPECT_EQ(model->state().notice, why);
    EXPECT_NE(std::find(log.begin(), log.end(), "camera.stop"), log.end());
}

TEST_F(AppModelTest, StartAndStopDriveTheChainAndResetTheState) {
    auto model = make();
    EXPECT_EQ(timerInterval, 0.25);  // often enough for a hello every half second
    model->startTracking();
    model->startTracking();  // already running: nothing more
    EXPECT_TRUE(model->state().isRunning);
    EXPECT_EQ(model->state().camera, CameraStatus::of(CameraStatus::Kind::starting));
    EXPECT_EQ(model->state().notice, AppModel::centerNotice);
    model->handleCaptureEvent({CameraSource::Event::Kind::running, "Webcam"});
    model->applySnapshot({FaceState::tracking, 0.8f, 29.5, LinkState::waiting, std::nullopt});
    EXPECT_EQ(model->state().camera, CameraStatus::live("Webcam"));
    EXPECT_EQ(model->state().face, FaceState::tracking);

    log.clear();
    model->stopTracking();
    EXPECT_EQ(log, (Log{"sender.resetOutput", "sender.stopOutput", "camera.stop", "pipeline.reset"}));
    const AppState& s = model->state();
    EXPECT_FALSE(s.isRunning);
    EXPECT_EQ(s.camera, CameraStatus::of(CameraStatus::Kind::off));
    EXPECT_EQ(s.face, FaceState::searching);
    EXPECT_EQ(s.confidence, 0);
    EXPECT_EQ(s.framesPerSecond, 0);
    EXPECT_EQ(s.link, LinkState::idle);
    EXPECT_EQ(s.notice, std::nullopt);

    // Events and snapshots that arrive after Stop change nothing.
    model->handleCaptureEvent({CameraSource::Event::Kind::failed, "gone"});
    model->applySnapshot({FaceState::lost, 0.5f, 10, LinkState::connected, std::nullopt});
    EXPECT_EQ(model->state().camera, CameraStatus::of(CameraStatus::Kind::off));
    EXPECT_EQ(model->state().face, FaceState::searching);
    EXPECT_EQ(model->state().notice, std::nullopt);
}

TEST_F(AppModelTest, CenterViewNeedsAPoseAtMostHalfASecondOld) {
    auto model = make();
    model->centerView();  // not running: nothing
    EXPECT_FALSE(model->state().isCentered);
    model->startTracking();
    model->centerView();
    EXPECT_EQ(model->state().notice, AppModel::noFaceNotice);

    pipeline.acceptedAt = now - 0.51;
    model->centerView();
    EXPECT_FALSE(model->state().isCentered);
    EXPECT_FALSE(pipeline.centred);

    now = 100.5;
    pipeline.acceptedAt = 100.0;
    model->centerView();
    EXPECT_TRUE(model->state().isCentered);
    EXPECT_TRUE(pipeline.centred);
    EXPECT_EQ(model->state().notice, std::nullopt);
}

TEST_F(AppModelTest, PauseOnlyAfterCentringAndNotAfterADisconnection) {
    auto model = make();
    model->startTracking();
    model->togglePause();
    EXPECT_FALSE(model->state().isPaused);

    model = centred();
    model->togglePause();
    EXPECT_TRUE(model->state().isPaused);
    EXPECT_TRUE(sender.paused);
    model->togglePause();
    EXPECT_FALSE(sender.paused);
    model->togglePause();

    log.clear();
    model->handleCaptureEvent({CameraSource::Event::Kind::disconnected, ""});
    EXPECT_EQ(log, (Log{"sender.resetOutput", "pipeline.reset"}));
    EXPECT_TRUE(model->state().isRunning);
    EXPECT_FALSE(model->state().isCentered);
    EXPECT_FALSE(model->state().isPaused);
    EXPECT_EQ(model->state().notice, AppModel::disconnectedNotice);
    model->togglePause();
    EXPECT_FALSE(model->state().isPaused);
}

TEST_F(AppModelTest, CaptureEventsSetCameraAndNotice) {
    auto model = make();
    model->startTracking();
    model->handleCaptureEvent({CameraSource::Event::Kind::failed, "The camera could not be opened."});
    EXPECT_EQ(model->state().camera, CameraStatus::failed("The camera could not be opened."));
    EXPECT_EQ(model->state().notice, "The camera could not be opened.");
    model->handleCaptureEvent({CameraSource::Event::Kind::noCamera, ""});
    EXPECT_EQ(model->state().camera, CameraStatus::of(CameraStatus::Kind::noCamera));
    EXPECT_EQ(model->state().notice, AppModel::noCameraNotice);
    EXPECT_TRUE(model->state().isRunning);
}

TEST_F(AppModelTest, FlightStorageProblemsAreShownAsTheNoticeNamingTheFolder) {
    auto model = make();
    const std::string folder = "/home/pilot/.local/share/JOVRA Desktop";
    const std::string full = "No space left on the disk holding " + folder + ". Flights cannot be saved";
    const struct {
        std::error_code error;
        std::string begins;
    } cases[] = {
        {std::make_error_code(std::errc::no_space_on_device), full},
        {{EDQUOT, std::generic_category()}, full},  // a quota is full space to this user
        {std::make_error_code(std::errc::read_only_file_system), "Flights cannot be saved in " + folder + " ("},
    };
    for (const auto& c : cases) {
        model->showNotice(AppModel::flightsNotSavedNotice(folder, c.error));
        ASSERT_TRUE(model->state().notice);
        EXPECT_EQ(model->state().notice->rfind(c.begins, 0), 0u) << *model->state().notice;
    }
    model->showNotice(AppModel::folderInUseNotice(folder));
    EXPECT_EQ(model->state().notice, "Another JOVRA Desktop is recording flights in " + folder +
                                         ". While it runs, this one records none and sends no head movement to "
                                         "X-Plane.");

    // Once the flights are saved the sentence goes, unless another notice replaced it.
    const std::string notSaved =
        AppModel::flightsNotSavedNotice(folder, std::make_error_code(std::errc::no_space_on_device));
    model->showNotice(notSaved);
    model->withdrawNotice(notSaved);
    EXPECT_FALSE(model->state().notice);
    model->showNotice(notSaved);
    model->showNotice(AppModel::folderInUseNotice(folder));
    model->withdrawNotice(notSaved);
    EXPECT_EQ(model->state().notice, AppModel::folderInUseNotice(folder));
}

// An instance that does not record sends nothing to the plug-in, so tracking there
// moves no view: why stands as the notice whenever nothing newer does, until it records.
TEST_F(AppModelTest, WhyTheLinkIsAnotherInstancesStandsWhileTrackingRunsUntilWithdrawn) {
    auto model = make();
    const std::string inUse = AppModel::folderInUseNotice("/data/JOVRA Desktop");
    model->showStandingNotice(inUse);
    EXPECT_EQ(model->state().notice, inUse);
    model->startTracking();
    EXPECT_EQ(model->state().notice, AppModel::centerNotice);
    pipeline.acceptedAt = now;
    model->centerView();
    ASSERT_TRUE(model->state().isCentered);
    EXPECT_EQ(model->state().notice, inUse);
    model->stopTracking();
    EXPECT_EQ(model->state().notice, inUse);

    // It records now: the sentence goes, and does not come back.
    model->startTracking();
    model->withdrawNotice(inUse);
    EXPECT_EQ(model->state().notice, AppModel::centerNotice);
    model->centerView();
    EXPECT_FALSE(model->state().notice);
}

// What the review says of its folder stands while it lasts: Center View and newer
// sentences show over it, never take it away, and it goes once the problem ends.
TEST_F(AppModelTest, AStorageProblemStandsPastCenterViewUntilItEnds) {
    using Kind = PilotReview::StorageProblem::Kind;
    const std::filesystem::path folder = "/home/pilot/.local/share/JOVRA Desktop";
    const struct {
        PilotReview::StorageProblem problem;
        std::string notice;
        Kind end;
    } cases[] = {
        {{Kind::cannotSave, folder, std::make_error_code(std::errc::no_space_on_device)},
         AppModel::flightsNotSavedNotice(folder, std::make_error_code(std::errc::no_space_on_device)),
         Kind::saved},
        {{Kind::cannotSave, folder, std::make_error_code(std::errc::read_only_file_system)},
         AppModel::flightsNotSavedNotice(folder, std::make_error_code(std::errc::read_only_file_system)),
         Kind::tookOver},
        {{Kind::cannotCheckpoint, folder, std::make_error_code(std::errc::permission_denied)},
         "Flights in the air cannot be kept in " + folder.string() + " (" +
             std::make_error_code(std::errc::permission_denied).message() +
             "). Each is saved when it ends, as long as JOVRA Desktop runs until then.",
         Kind::saved},
        {{Kind::folderInUse, folder, {}}, AppModel::folderInUseNotice(folder), Kind::tookOver},
    };
    auto queue = std::make_shared<ManualMainQueue>();
    MainQueue::install(queue);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        auto model = make();
        const auto handler = StorageNotices::handlerFor(model);
        testing::internal::CaptureStderr();
        handler(c.problem);
        queue->runPending();
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.notice), std::string::npos);
        EXPECT_EQ(model->state().notice, c.notice);
        model->startTracking();
        EXPECT_EQ(model->state().notice, AppModel::centerNotice);
        pipeline.acceptedAt = now;
        model->centerView();
        ASSERT_TRUE(model->state().isCentered);
        EXPECT_EQ(model->state().notice, c.notice);
        model->centerView();
        EXPECT_EQ(model->state().notice, c.notice);

        testing::internal::CaptureStderr();
        handler({c.end, folder, {}});
        testing::internal::GetCapturedStderr();
        queue->runPending();
        EXPECT_FALSE(model->state().notice);
        model->centerView();
        EXPECT_FALSE(model->state().notice);
        model->stopTracking();
    }
    MainQueue::install(nullptr);
}

// With no camera the main window said "Not found", but Center View replaced
// "No camera found." with advice about the face.
TEST_F(AppModelTest, CenterViewKeepsTheNoticeOfACameraThatFailed) {
    using Kind = CameraSource::Event::Kind;
    const struct {
        Kind event;
        const char* text;
        std::string notice;
    } cases[] = {
        {Kind::noCamera, "", AppModel::noCameraNotice},
        {Kind::failed, "The camera did not start.", "The camera did not start."},
        {Kind::disconnected, "", AppModel::disconnectedNotice},
    };
    for (const auto& c : cases) {
        auto model = make();
        model->startTracking();
        model->handleCaptureEvent({c.event, c.text});
        model->centerView();
        EXPECT_EQ(model->state().notice, c.notice);
        EXPECT_FALSE(model->state().isCentered);
        // The camera comes back: Center View speaks of the face again.
        model->handleCaptureEvent({Kind::running, "Webcam"});
        model->centerView();
        EXPECT_EQ(model->state().notice, AppModel::noFaceNotice);
    }
}

TEST_F(AppModelTest, SnapshotsAssignFaceAndLinkOnlyWhenTheyChange) {
    auto model = make();
    model->startTracking();
    std::vector<AppModel::Field> heard;
    model->changed().subscribe([&](AppModel::Field f) { heard.push_back(f); });
    model->applySnapshot({FaceState::searching, 0.2f, 30, LinkState::idle, std::nullopt});
    model->applySnapshot({FaceState::tracking, 0.7f, 30, LinkState::connected, std::nullopt});
    using F = AppModel::Field;
    EXPECT_EQ(heard,
              (std::vector<F>{F::confidence, F::framesPerSecond, F::face, F::confidence, F::framesPerSecond, F::link}));
}

TEST_F(AppModelTest, RefusedCameraAccessIsAskedAgainOnEachStart) {
    camera.access = CameraSource::Authorization::denied;
    auto model = make();
    model->startTracking();
    EXPECT_FALSE(model->state().isRunning);
    EXPECT_EQ(model->state().camera, CameraStatus::of(CameraStatus::Kind::denied));
    EXPECT_EQ(model->state().notice, AppModel::deniedNotice);
    EXPECT_TRUE(log.empty() || log.back() != "camera.start");

    camera.access = CameraSource::Authorization::authorized;
    model->startTracking();
    EXPECT_TRUE(model->state().isRunning);
    EXPECT_EQ(log.back(), "camera.start");
}

TEST_F(AppModelTest, AClosedSocketIsRetriedAtStartAndItsNoticeReturnsWhenNothingNewerStands) {
    sender.opens = false;
    auto model = make();
    EXPECT_EQ(model->state().notice, AppModel::socketNotice);
    log.clear();
    model->startTracking();
    EXPECT_EQ(log.front(), "sender.open");
    // Each newer event's sentence shows over the socket's.
    EXPECT_EQ(model->state().notice, AppModel::centerNotice);
    model->centerView();
    EXPECT_EQ(model->state().notice, AppModel::noFaceNotice);
    model->handleCaptureEvent({CameraSource::Event::Kind::noCamera, {}});
    EXPECT_EQ(model->state().notice, AppModel::noCameraNotice);
    model->handleCaptureEvent({CameraSource::Event::Kind::failed, "The camera did not start."});
    EXPECT_EQ(model->state().notice, "The camera did not start.");
    model->handleCaptureEvent({CameraSource::Event::Kind::disconnected, {}});
    EXPECT_EQ(model->state().notice, AppModel::disconnectedNotice);
    // Once none stands, the socket's comes back.
    pipeline.acceptedAt = now;
    model->centerView();
    EXPECT_TRUE(model->state().isCentered);
    EXPECT_EQ(model->state().notice, AppModel::socketNotice);
    model->stopTracking();
    EXPECT_EQ(model->state().notice, AppModel::socketNotice);

    sender.opens = true;
    model->startTracking();
    EXPECT_EQ(model->state().notice, AppModel::centerNotice);
}

TEST_F(AppModelTest, HelloTimerSaysHelloWhenTheFeedAsks) {
    auto model = make();
    tick();
    EXPECT_TRUE(log.empty() || log.back() != "sender.hello");
    sayHello = true;
    tick();
    EXPECT_EQ(log.back(), "sender.hello");
    std::weak_ptr<AppModel> weak = model;
    model.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(log.back(), "timer.cancel");
}

TEST_F(AppModelTest, WhileRunningEachTickLetsThePipelineNoticeFramesThatStopped) {
    auto model = make();
    tick();
    EXPECT_TRUE(std::find(log.begin(), log.end(), "pipeline.checkFrames") == log.end());
    model->startTracking();
    log.clear();
    tick();
    EXPECT_EQ(log, Log{"pipeline.checkFrames"});
    model->stopTracking();
    log.clear();
    tick();
    EXPECT_TRUE(log.empty());
}

TEST_F(AppModelTest, ShutdownStopsOutputBeforeCameraAndDrainsQueuesLast) {
    auto model = centred();
    log.clear();
    model->shutdown();
    EXPECT_EQ(log, (Log{"timer.cancel", "sender.resetOutput", "sender.stopOutput", "camera.shutdown", "sender.close",
                        "feed.drain", "review.drain", "diagnostics.close"}));
}

// Records what the hot keys ask of the bar; the bar's own rules are tested with it.
struct FakeBar : FlightBarControl {
    FlightBarModel bar{nullptr};
    Log calls;
    FlightBarModel& model() override { return bar; }
    void setHidden(bool hidden) override { calls.push_back(hidden ? "hide" : "show"); }
    void setExpanded(bool expanded) override { calls.push_back(expanded ? "expand" : "collapse"); }
    void setPosition(FlightBarGeometry::Position) override { calls.push_back("position"); }
};

TEST_F(AppModelTest, HotKeysCarryCommandsAndToggleTheBar) {
    FakeBar bar;
    auto model = make();
    performHotKey(HotKey::center, *model, bar);  // not running: nothing
    EXPECT_EQ(model->state().notice, std::nullopt);
    model->startTracking();
    performHotKey(HotKey::pause, *model, bar);  // before Center View: nothing
    EXPECT_FALSE(model->state().isPaused);
    performHotKey(HotKey::center, *model, bar);
    EXPECT_EQ(model->state().notice, AppModel::noFaceNotice);

    performHotKey(HotKey::flightBar, *model, bar);
    bar.bar.setHidden(true);
    performHotKey(HotKey::flightBar, *model, bar);
    performHotKey(HotKey::expand, *model, bar);
    bar.bar.setExpanded(true);
    performHotKey(HotKey::expand, *model, bar);
    EXPECT_EQ(bar.calls, (Log{"hide", "show", "expand", "collapse"}));
}

}  // namespace
