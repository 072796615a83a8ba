#include "platform/camera/WebcamCapture.h"

#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/Uptime.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

using namespace jovra;
using Kind = CameraSource::Event::Kind;

namespace {

// Cheap to make, so that even a busy machine keeps up with the camera's rate.
const std::string kTestSource =
    "videotestsrc is-live=true pattern=black ! video/x-raw,format=NV12,width=1280,height=720,framerate=30/1";

class WebcamCaptureTest : public testing::Test {
protected:
    void SetUp() override { MainQueue::install(main); }
    void TearDown() override { MainQueue::install(nullptr); }

    std::shared_ptr<WebcamCapture> make(std::optional<std::string> pipeline, double startWaitSec = 3) {
        WebcamCapture::Options options;
        options.pipeline = std::move(pipeline);
        options.discoverCameras = false;
        options.startWaitSec = startWaitSec;
        auto capture = WebcamCapture::make(options);
        capture->setOnEvent([this](const CameraSource::Event& e) { events.push_back(e); });
        return capture;
    }

    // Runs the main queue until `count` events arrived (a first start on a new
    // machine waits for GStreamer's scan of its plug-ins).
    void waitForEvents(std::size_t count) {
        test::eventually([&] { return events.size() >= count; }, [&] { main->waitAndRun(0.05); });
    }

    // How many frames a handler counted so far, under its lock.
    static std::size_t counted(std::mutex& mutex, const std::vector<double>& frames) {
        std::lock_guard lock(mutex);
        return frames.size();
    }

    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::vector<CameraSource::Event> events;
};

}  // namespace

TEST_F(WebcamCaptureTest, DeliversFramesAtTheSourceRateWithoutABacklog) {
    auto capture = make(kTestSource);
    WebcamCapture* raw = capture.get();
    std::mutex mutex;
    std::vector<double> times, ages;
    std::atomic<bool> slow{false};
    capture->setOnFrame([&](const CameraFrame& frame) {
        EXPECT_TRUE(raw->videoQueue().isCurrent());
        EXPECT_EQ(frame.luma.width, 1280);
        EXPECT_EQ(frame.luma.height, 720);
        EXPECT_GE(frame.luma.stride, 1280);
        {
            std::lock_guard lock(mutex);
            times.push_back(frame.presentationTime);
            ages.push_back(uptime() - frame.presentationTime);
        }
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    capture->start();
    waitForEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (CameraSource::Event{Kind::running, kTestSource}));

    // Wait for a handful of frames rather than a fixed time: a busy machine starts slowly.
    ASSERT_TRUE(test::eventually([&] { return counted(mutex, times) >= 15; }));
    std::size_t fast = 0;
    {
        std::lock_guard lock(mutex);
        fast = times.size();
        for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
    }
    // Ten times slower processing than the camera: frames are dropped, never queued,
    // so each handled frame is at most about one processing time old.
    slow = true;
    ASSERT_TRUE(test::eventually([&] { return counted(mutex, times) >= fast + 20; }));
    capture->shutdown();
    std::lock_guard lock(mutex);
    // Twenty frames behind, a queue would make ages grow past a second; dropping keeps
    // them near one processing time.
    for (std::size_t i = fast + 2; i < ages.size(); ++i) EXPECT_LT(ages[i], 1.0) << i;
}

// A file that is no video: a pipeline on it never gets a frame.
struct JunkFile {
    std::string path;
    JunkFile() {
        char name[] = "/tmp/jovra-not-video-XXXXXX";
        const int fd = ::mkstemp(name);
        path = name;
        const std::string junk(4096, 'x');
        if (fd >= 0 && ::write(fd, junk.data(), junk.size()) == ssize_t(junk.size())) ::close(fd);
    }
    ~JunkFile() { ::unlink(path.c_str()); }
};

const std::string kToNV12 = " ! videoconvert ! videoscale ! video/x-raw,format=NV12,width=1280,height=720";

TEST_F(WebcamCaptureTest, FailedStartsAreFailuresWithGStreamersReason) {
    JunkFile junk;
    struct Case {
        std::optional<std::string> pipeline;
        Kind kind;
        std::string prefix;  // of the event's text
        std::string reason;  // in the text and in the log
    };
    const Case cases[] = {
        {std::nullopt, Kind::noCamera, "", ""},
        {"no_such_element_here ! video/x-raw", Kind::failed,
         "The camera could not be opened: ", "no_such_element_here"},
        // Parses, but cannot link: the sink would never see a frame.
        {"videotestsrc ! fakesink", Kind::failed, "The camera could not be opened: ", "link"},
        {"filesrc location=/nonexistent/video.webm ! decodebin" + kToNV12, Kind::failed,
         "The camera did not start: ", "not found"},
        {"filesrc location=" + junk.path + " ! decodebin" + kToNV12, Kind::failed,
         "The camera did not start: ", "text file"},
    };
    for (const auto& c : cases) {
        events.clear();
        testing::internal::CaptureStderr();
        // However long a busy machine takes to find what the file holds, it is a failed start.
        auto capture = make(c.pipeline, std::chrono::duration<double>(test::kPatience).count());
        capture->start();
        waitForEvents(1);
        for (int i = 0; i < 10; ++i) main->waitAndRun(0.02);  // nothing else follows
        capture->shutdown();
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string name = c.pipeline.value_or("no camera");
        ASSERT_EQ(events.size(), 1u) << name;
        EXPECT_EQ(events[0].kind, c.kind) << name;
        EXPECT_EQ(events[0].text.rfind(c.prefix, 0), 0u) << name << ": " << events[0].text << "\n" << log;
        if (c.reason.empty()) continue;
        EXPECT_NE(events[0].text.find(c.reason), std::string::npos) << events[0].text;
        EXPECT_EQ(events[0].text.back(), '.') << events[0].text;
        EXPECT_LE(events[0].text.size(), 160u) << events[0].text;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
}

// GStreamer's error and debug texts quote names and paths from outside: in the log
// their controls are escaped, so none reaches a terminal or forges a line.
TEST_F(WebcamCaptureTest, GStreamersTextsReachTheLogWithTheirControlsEscaped) {
    const std::string forged = "\x1b]0;owned\x07\nJOVRA Desktop: forged";
    auto capture =
        make("filesrc name=\"src" + forged + "\" location=\"/nonexistent/" + forged + "\" ! decodebin" + kToNV12,
             std::chrono::duration<double>(test::kPatience).count());
    testing::internal::CaptureStderr();
    capture->start();
    waitForEvents(1);
    capture->shutdown();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::failed);
    EXPECT_NE(log.find("src\\x1b]0;owned\\x07\\x0aJOVRA Desktop: forged"), std::string::npos) << log;
    EXPECT_EQ(log.find_first_of("\x1b\x07"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nJOVRA Desktop: forged"), std::string::npos) << log;
}

TEST_F(WebcamCaptureTest, RestartsOnceAfterAnErrorThenFails) {
    // Each run of this source fails after a few frames: a first run alone gives no
    // more than three, so more frames mean the stream was restarted, silently.
    auto capture = make(
        "videotestsrc is-live=true ! video/x-raw,width=1280,height=720,framerate=10/1 ! "
        "identity error-after=4" +
        kToNV12);
    std::atomic<int> frames{0};
    capture->setOnFrame([&](const CameraFrame&) { ++frames; });
    testing::internal::CaptureStderr();
    capture->start();
    waitForEvents(2);
    // Give a third event the chance to appear, which it must not.
    for (int i = 0; i < 10; ++i) main->waitAndRun(0.02);
    capture->shutdown();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::running);
    EXPECT_EQ(events[1].kind, Kind::failed);
    EXPECT_FALSE(events[1].text.empty());
    EXPECT_GT(frames.load(), 3);
    EXPECT_LE(frames.load(), 6);  // and only once
    EXPECT_NE(log.find(events[1].text), std::string::npos) << log;
}

TEST_F(WebcamCaptureTest, TheEndOfTheStreamIsAStop) {
    auto capture = make("videotestsrc num-buffers=3 ! video/x-raw,width=1280,height=720,framerate=30/1" + kToNV12);
    capture->start();
    waitForEvents(2);
    for (int i = 0; i < 10; ++i) main->waitAndRun(0.02);
    capture->shutdown();
    EXPECT_EQ(events, (std::vector<CameraSource::Event>{{Kind::running, events.empty() ? "" : events[0].text},
                                                        {Kind::failed, "The camera stopped."}}));
}

namespace {

// GStreamer's leak tracer, made here rather than from the environment so that it
// runs however the process started GStreamer. It follows the pipelines, buses and
// sinks made from now on.
class LiveGstObjects {
public:
    LiveGstObjects() {
        gst_init(nullptr, nullptr);
        GstPluginFeature* feature = gst_registry_find_feature(gst_registry_get(), "leaks", GST_TYPE_TRACER_FACTORY);
        GstPluginFeature* loaded = feature ? gst_plugin_feature_load(feature) : nullptr;
        if (loaded)
            tracer_ = g_object_new(gst_tracer_factory_get_tracer_type(GST_TRACER_FACTORY(loaded)), "params",
                                   "filters=\"GstPipeline,GstBus,GstAppSink\"", nullptr);
        if (loaded) gst_object_unref(loaded);
        if (feature) gst_object_unref(feature);
        if (tracer_) g_signal_emit_by_name(tracer_, "activity-start-tracking");
    }
    ~LiveGstObjects() {
        if (!tracer_) return;
        g_signal_emit_by_name(tracer_, "activity-stop-tracking");
        g_object_unref(tracer_);
    }
    LiveGstObjects(const LiveGstObjects&) = delete;
    LiveGstObjects& operator=(const LiveGstObjects&) = delete;

    bool tracing() const { return tracer_ != nullptr; }

    // How many of each type are alive, by type name, leaving out those none are.
    // The tracer lists what was made and what finalised since it was last asked.
    std::map<std::string, int> alive() {
        GstStructure* checkpoint = nullptr;
        g_signal_emit_by_name(tracer_, "activity-get-checkpoint", &checkpoint);
        if (!checkpoint) return {{"no checkpoint from the leak tracer", 1}};
        count(gst_structure_get_value(checkpoint, "objects-created-list"), 1);
        count(gst_structure_get_value(checkpoint, "objects-removed-list"), -1);
        gst_structure_free(checkpoint);
        std::map<std::string, int> alive;
        for (const auto& [type, n] : counts_)
            if (n != 0) alive[type] = n;
        return alive;
    }

private:
    void count(const GValue* list, int sign) {
        for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
            const GstStructure* object = gst_value_get_structure(gst_value_list_get_value(list, i));
            const char* type = gst_structure_get_string(object, "type-name");
            counts_[type ? type : "?"] += sign;
        }
    }

    gpointer tracer_ = nullptr;
    std::map<std::string, int> counts_;
};

std::size_t openFiles() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace

// However the camera stops (tracking stopped, the stream's end, an error it does not
// survive) and however often tracking starts again, the pipelines before are gone:
// none of their objects stays, nor any file they opened.
TEST_F(WebcamCaptureTest, StartingAgainKeepsNothingOfTheCamerasBefore) {
    LiveGstObjects live;
    ASSERT_TRUE(live.tracing()) << "GStreamer's leak tracer is not installed";
    struct Case {
        std::string name;
        std::string pipeline;
        bool endsOnItsOwn;
    };
    const Case cases[] = {
        {"stopped",
         "filesrc location=\"" + std::string(JOVRA_FIXTURES_DIR) + "/tracking/face-clip.webm\" ! decodebin" + kToNV12,
         false},
        {"end of stream", "videotestsrc num-buffers=3 ! video/x-raw,width=1280,height=720,framerate=30/1" + kToNV12,
         true},
        {"error",
         "videotestsrc is-live=true ! video/x-raw,width=1280,height=720,framerate=10/1 ! identity error-after=4" +
             kToNV12,
         true},
    };
    for (const auto& c : cases) {
        auto capture = make(c.pipeline);
        std::atomic<int> frames{0};
        capture->setOnFrame([&](const CameraFrame&) { ++frames; });
        std::size_t openAfterOne = 0;
        for (int cycle = 1; cycle <= 4; ++cycle) {
            events.clear();
            frames = 0;
            capture->start();
            waitForEvents(c.endsOnItsOwn ? 2 : 1);
            ASSERT_EQ(events.size(), c.endsOnItsOwn ? 2u : 1u) << c.name;
            ASSERT_EQ(events[0].kind, Kind::running) << c.name << ": " << events[0].text;
            if (!c.endsOnItsOwn) {
                // Stopped mid-stream, with frames on their way.
                ASSERT_TRUE(test::eventually([&] { return frames > 0; })) << c.name;
                capture->stop();
            }
            capture->sessionQueue().drain();
            capture->videoQueue().drain();  // a frame on its way holds its sink
            if (cycle == 1) openAfterOne = openFiles();
        }
        EXPECT_LE(openFiles(), openAfterOne) << c.name;
        EXPECT_EQ(live.alive(), (std::map<std::string, int>{})) << c.name;
        capture->shutdown();
    }
}

TEST(WebcamCaptureClock, AFrameIsStampedAtItsRunningTimeOnTheMonotonicClock) {
    gst_init(nullptr, nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    ASSERT_NE(sink, nullptr);
    GstClock* monotonic =
        GST_CLOCK(g_object_new(GST_TYPE_SYSTEM_CLOCK, "clock-type", GST_CLOCK_TYPE_MONOTONIC, nullptr));
    GstClock* realtime = GST_CLOCK(g_object_new(GST_TYPE_SYSTEM_CLOCK, "clock-type", GST_CLOCK_TYPE_REALTIME, nullptr));
    gst_element_set_base_time(sink, 100 * GST_SECOND);
    // A file whose stream starts 46 ms in (an edit list, say): its buffer times run
    // 46 ms ahead of the running time the sink plays them at.
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    segment.start = segment.time = 46 * GST_MSECOND;
    GstBuffer* buffer = gst_buffer_new();
    GST_BUFFER_PTS(buffer) = 1046 * GST_MSECOND;
    GstSample* sample = gst_sample_new(buffer, nullptr, &segment, nullptr);

    gst_element_set_clock(sink, monotonic);
    const auto taken = WebcamCapture::takenAt(sink, sample, buffer);
    ASSERT_TRUE(taken);
    EXPECT_NEAR(*taken, 101.0, 1e-9);
    gst_element_set_clock(sink, realtime);  // not the clock of uptime()
    EXPECT_FALSE(WebcamCapture::takenAt(sink, sample, buffer));

    gst_sample_unref(sample);
    gst_buffer_unref(buffer);
    gst_element_set_clock(sink, nullptr);
    gst_object_unref(sink);
    gst_object_unref(monotonic);
    gst_object_unref(realtime);
}

TEST_F(WebcamCaptureTest, AFrameIsNeverTakenAfterItArrives) {
    // A file's stream times start where its container says, not at zero.
    auto capture = make("filesrc location=\"" + std::string(JOVRA_FIXTURES_DIR) +
                        "/tracking/face-clip.webm\" ! decodebin" + kToNV12);
    std::mutex mutex;
    std::vector<double> ages;
    capture->setOnFrame([&](const CameraFrame& frame) {
        const double age = uptime() - frame.presentationTime;
        std::lock_guard lock(mutex);
        ages.push_back(age);
    });
    capture->start();
    test::eventually([&] { return counted(mutex, ages) >= 15; });
    capture->shutdown();
    std::lock_guard lock(mutex);
    ASSERT_GE(ages.size(), 15u);
    for (std::size_t i = 0; i < ages.size(); ++i) {
        EXPECT_GE(ages[i], 0.0) << i;
        EXPECT_LT(ages[i], 1.0) << i;
    }
}

TEST_F(WebcamCaptureTest, ShutdownWaitsForTheFrameInHand) {
    auto capture = make(kTestSource);
    std::atomic<bool> inside{false}, entered{false};
    capture->setOnFrame([&](const CameraFrame&) {
        inside = true;
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        inside = false;
    });
    capture->start();
    ASSERT_TRUE(test::eventually([&] { return entered.load(); }));
    capture->shutdown();
    EXPECT_FALSE(inside);
    // Stopped: no frame comes any more.
    entered = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(entered);
}

TEST_F(WebcamCaptureTest, QuittingWaitsNotForAStartHeldInGStreamersSetUpAndStartsNothingAfter) {
    auto capture = make(kTestSource);
    std::atomic<int> frames{0};
    capture->setOnFrame([&](const CameraFrame&) { ++frames; });
    // The session queue held, as GStreamer's first scan of its plug-ins holds it on a new machine.
    std::promise<void> release;
    capture->sessionQueue().async([held = release.get_future().share()] { held.wait(); });
    capture->start();
    auto quit = std::async(std::launch::async, [&] { capture->shutdown(); });
    const bool quitReturned = quit.wait_for(test::kPatience) == std::future_status::ready;
    release.set_value();
    quit.wait();
    EXPECT_TRUE(quitReturned) << "quitting waited for the session queue";
    capture->sessionQueue().drain();
    main->runPending();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(frames.load(), 0);
}
