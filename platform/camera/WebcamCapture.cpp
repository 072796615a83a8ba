#include "platform/camera/WebcamCapture.h"

#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/Uptime.h"
#include "sys/text/EscapedControls.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <glob.h>
#include <thread>
#include <unistd.h>

namespace jovra {

namespace {

constexpr const char* kSinkName = "jovrasink";
constexpr const char* kCouldNotOpen = "The camera could not be opened.";
constexpr const char* kDidNotStart = "The camera did not start.";
constexpr const char* kStopped = "The camera stopped.";
constexpr const char* kOutputCaps = "video/x-raw,format=NV12,width=1280,height=720";
constexpr std::size_t kReasonLimit = 120;
// How long quitting waits for the session queue: GStreamer's first set-up on a new
// machine (a scan of every plug-in) can hold it for many seconds.
constexpr std::chrono::milliseconds kShutdownWait{1000};

void initialiseGStreamer() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// Device paths go into a pipeline description: accept only plain /dev paths.
bool isPlainDevicePath(const std::string& path) {
    if (path.rfind("/dev/", 0) != 0 || path.size() > 255) return false;
    for (char c : path)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '.'))
            return false;
    return path.find("..") == std::string::npos;
}

std::string devicePath(GstDevice* device) {
    std::string path;
    if (GstStructure* props = gst_device_get_properties(device)) {
        for (const char* key : {"api.v4l2.path", "device.path"})
            if (const char* value = gst_structure_get_string(props, key); value && path.empty()) path = value;
        gst_structure_free(props);
    }
    return path;
}

// A camera offers video frames; metadata-only nodes of the same device offer none.
bool offersVideo(GstDevice* device) {
    GstCaps* caps = gst_device_get_caps(device);
    if (!caps) return false;
    bool video = false;
    for (guint i = 0; i < gst_caps_get_size(caps) && !video; ++i) {
        const char* name = gst_structure_get_name(gst_caps_get_structure(caps, i));
        video = g_str_equal(name, "video/x-raw") || g_str_equal(name, "image/jpeg");
    }
    gst_caps_unref(caps);
    return video;
}

bool offers(GstDevice* device, const char* capsText) {
    GstCaps* caps = gst_device_get_caps(device);
    GstCaps* wanted = gst_caps_from_string(capsText);
    const bool result = caps && wanted && gst_caps_can_intersect(caps, wanted);
    if (caps) gst_caps_unref(caps);
    if (wanted) gst_caps_unref(wanted);
    return result;
}

// The first line of GStreamer's message, cut to fit a notice (on a character boundary).
std::string shortReason(const std::string& message) {
    std::string text = message.substr(0, message.find('\n'));
    if (text.size() > kReasonLimit) {
        std::size_t cut = kReasonLimit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "\u2026";
    }
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
    return text;
}

// "The camera did not start." with GStreamer's reason: "The camera did not start: <reason>."
std::string withReason(const char* sentence, const std::string& reason) {
    std::string text(sentence);
    const std::string shortText = shortReason(reason);
    if (shortText.empty()) return text;
    text.pop_back();
    return text + ": " + shortText + ".";
}

// A sync handler owns a message it drops. Each message holds its source, and so its
// pipeline and the pipeline's buses, until it is unreffed.
GstBusSyncReply dropped(GstMessage* message) {
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// GStreamer's texts carry names and paths from outside, and its debug texts line breaks.
void logLine(const std::string& text) {
    std::fprintf(stderr, "JOVRA Desktop: camera: %s\n", escapedControls(text).c_str());
}

}  // namespace

// What GStreamer's threads hold: the capture, weakly, and the pipeline's generation,
// so that messages of a pipeline already replaced are ignored.
struct WebcamCapture::Hooks {
    std::weak_ptr<WebcamCapture> owner;
    std::atomic<std::uint64_t> generation{0};
    std::atomic<bool> deliveryPosted{false};
    // The pipeline's first error, kept for a start that fails.
    std::mutex errorMutex;
    std::optional<std::string> firstError;

    void noteError(const std::string& message) {
        std::lock_guard lock(errorMutex);
        if (!firstError) firstError = message;
    }
    std::optional<std::string> error() {
        std::lock_guard lock(errorMutex);
        return firstError;
    }
};

std::optional<std::string> WebcamCapture::pipelineFromEnvironment() {
    const char* value = std::getenv("JOVRA_CAMERA_PIPELINE");
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::shared_ptr<WebcamCapture> WebcamCapture::make() { return make(Options{}); }

std::shared_ptr<WebcamCapture> WebcamCapture::make(Options options) {
    return std::shared_ptr<WebcamCapture>(new WebcamCapture(std::move(options)));
}

// GStreamer's set-up (a plug-in scan on a first run) and the device probe take
// their time: they wait for the first start, on the session queue, so that an
// application that is not tracking neither waits for them to open its window nor
// to quit. Cameras plugged in before then are found by the probe.
void WebcamCapture::prepare() {
    if (prepared_) return;
    prepared_ = true;
    initialiseGStreamer();
    if (!options_.discoverCameras || options_.pipeline) return;
    // Device notifications arrive on a GStreamer thread and hop to the session queue.
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    GstCaps* raw = gst_caps_from_string("video/x-raw");
    GstCaps* jpeg = gst_caps_from_string("image/jpeg");
    gst_device_monitor_add_filter(monitor, "Video/Source", raw);
    gst_device_monitor_add_filter(monitor, "Video/Source", jpeg);
    gst_caps_unref(raw);
    gst_caps_unref(jpeg);
    GstBus* bus = gst_device_monitor_get_bus(monitor);
    auto* weak = new std::weak_ptr<WebcamCapture>(weak_from_this());
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            auto owner = static_cast<std::weak_ptr<WebcamCapture>*>(data)->lock();
            if (!owner) return dropped(message);
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED) {
                GstDevice* device = nullptr;
                gst_message_parse_device_removed(message, &device);
                const std::string path = device ? devicePath(device) : std::string();
                if (device) gst_object_unref(device);
                std::weak_ptr<WebcamCapture> w = owner;
                owner->session_.async([w, path] {
                    if (auto s = w.lock()) s->handleDeviceRemoved(path);
                });
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
                std::weak_ptr<WebcamCapture> w = owner;
                owner->session_.async([w] {
                    if (auto s = w.lock()) s->handleDeviceAdded();
                });
            }
            return dropped(message);
        },
        weak, [](gpointer data) { delete static_cast<std::weak_ptr<WebcamCapture>*>(data); });
    gst_object_unref(bus);
    gst_device_monitor_start(monitor);
    monitor_ = monitor;
}

WebcamCapture::WebcamCapture(Options options)
    : options_(std::move(options)),
      video_("com.velmorth.jovra.desktop.video", QueuePriority::userInteractive),
      session_("com.velmorth.jovra.desktop.session", QueuePriority::normal) {}

WebcamCapture::~WebcamCapture() {
    // The last owner may be any thread; teardown needs no queue of ours.
    teardown();
    if (monitor_) {
        gst_device_monitor_stop(monitor_);
        GstBus* bus = gst_device_monitor_get_bus(monitor_);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(monitor_);
    }
}

void WebcamCapture::setOnFrame(FrameHandler handler) {
    std::lock_guard lock(handlerMutex_);
    onFrame_ = handler ? std::make_shared<const FrameHandler>(std::move(handler)) : nullptr;
}

void WebcamCapture::setOnEvent(EventHandler handler) {
    std::lock_guard lock(handlerMutex_);
    onEvent_ = handler ? std::make_shared<const EventHandler>(std::move(handler)) : nullptr;
}

void WebcamCapture::start() {
    std::weak_ptr<WebcamCapture> weak = weak_from_this();
    session_.async([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->wantsRunning_ = true;
        self->restartedAfterError_ = false;
        self->configureAndStart();
    });
}

void WebcamCapture::stop() {
    std::weak_ptr<WebcamCapture> weak = weak_from_this();
    session_.async([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->wantsRunning_ = false;
        self->teardown();
    });
}

void WebcamCapture::shutdown() {
    // Whatever the session queue is busy with sees this and starts nothing more; if it
    // does not finish in time, the stop below runs after it and quitting goes on.
    closed_ = true;
    std::weak_ptr<WebcamCapture> weak = weak_from_this();
    session_.syncFor(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->wantsRunning_ = false;
            self->teardown();
        },
        kShutdownWait);
    // A frame in hand finishes; later ones see the capture closed.
    video_.sync([] {});
}

CameraSource::Authorization WebcamCapture::authorization() const {
    // Linux asks no permission: a camera is refused only when every video device
    // refuses us access.
    glob_t found{};
    if (glob("/dev/video*", 0, nullptr, &found) != 0) {
        globfree(&found);
        return Authorization::authorized;
    }
    bool anyAllowed = false;
    for (size_t i = 0; i < found.gl_pathc && !anyAllowed; ++i) {
        const int fd = ::open(found.gl_pathv[i], O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            anyAllowed = true;
        } else if (errno != EACCES && errno != EPERM) {
            anyAllowed = true;  // busy or gone is not a refusal
        }
    }
    const bool none = found.gl_pathc == 0;
    globfree(&found);
    return none || anyAllowed ? Authorization::authorized : Authorization::denied;
}

std::optional<WebcamCapture::Camera> WebcamCapture::findCamera() const {
    if (!monitor_) return std::nullopt;
    std::optional<Camera> camera;
    GList* devices = gst_device_monitor_get_devices(monitor_);
    for (GList* item = devices; item && !camera; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        const std::string path = devicePath(device);
        if (!offersVideo(device) || !isPlainDevicePath(path)) continue;
        gchar* name = gst_device_get_display_name(device);
        camera = Camera{path, name ? name : path};
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    return camera;
}

bool WebcamCapture::cameraPresent(const std::string& path) const {
    if (!monitor_) return ::access(path.c_str(), F_OK) == 0;
    bool present = false;
    GList* devices = gst_device_monitor_get_devices(monitor_);
    for (GList* item = devices; item; item = item->next)
        present = present || devicePath(GST_DEVICE(item->data)) == path;
    g_list_free_full(devices, gst_object_unref);
    return present;
}

void WebcamCapture::configureAndStart() {
    if (!wantsRunning_ || isRunning() || closed_) return;
    prepare();
    if (closed_) return;

    std::string description, name;
    std::optional<Camera> camera;
    bool sync = false;
    if (options_.pipeline) {
        // A replacement source plays at its own rate, as a camera would.
        description = *options_.pipeline;
        name = *options_.pipeline;
        sync = true;
    } else {
        camera = findCamera();
        if (!camera) {
            post({Event::Kind::noCamera, {}});
            return;
        }
        name = camera->name;
        std::string source = "v4l2src device=\"" + camera->path + "\"";
        GList* devices = monitor_ ? gst_device_monitor_get_devices(monitor_) : nullptr;
        bool jpeg = false, raw = false;
        for (GList* item = devices; item; item = item->next) {
            GstDevice* device = GST_DEVICE(item->data);
            if (devicePath(device) != camera->path) continue;
            jpeg = offers(device, "image/jpeg,width=1280,height=720");
            raw = offers(device, "video/x-raw,width=1280,height=720");
        }
        g_list_free_full(devices, gst_object_unref);
        // MJPEG reaches 1280x720 at full rate on most webcams; raw YUYV often does not.
        if (jpeg)
            source += " ! image/jpeg,width=1280,height=720 ! jpegdec";
        else if (raw)
            source += " ! video/x-raw,width=1280,height=720";
        description = source + " ! videoconvert ! videoscale ! " + kOutputCaps;
    }

    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch((description + " ! appsink name=" + kSinkName).c_str(), &error);
    // A missing element or a link that fails still builds part of a pipeline: that
    // is no camera either.
    std::string reason;
    if (error) {
        reason = error->message ? error->message : "";
        g_error_free(error);
    }
    GstElement* sink = pipeline && GST_IS_BIN(pipeline) ? gst_bin_get_by_name(GST_BIN(pipeline), kSinkName) : nullptr;
    if (!sink || !reason.empty()) {
        if (sink) gst_object_unref(sink);
        if (pipeline) gst_object_unref(pipeline);
        if (reason.empty()) reason = "the pipeline has no video output";
        logLine("the pipeline could not be built: " + reason);
        post({Event::Kind::failed, withReason(kCouldNotOpen, reason)});
        return;
    }

    auto hooks = std::make_shared<Hooks>();
    hooks->owner = weak_from_this();
    hooks->generation = ++generation_;
    hooks_ = hooks;
    g_object_set(sink, "drop", TRUE, "max-buffers", 1u, "sync", sync ? TRUE : FALSE, "emit-signals", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* appsink, gpointer data) -> GstFlowReturn {
        const auto& h = *static_cast<std::shared_ptr<Hooks>*>(data);
        // One delivery at a time: frames that arrive meanwhile replace each other in
        // the sink (max one buffer, drop), so the next delivery takes the newest.
        if (h->deliveryPosted.exchange(true)) return GST_FLOW_OK;
        auto owner = h->owner.lock();
        if (!owner) return GST_FLOW_OK;
        GstElement* ref = GST_ELEMENT(gst_object_ref(appsink));
        std::weak_ptr<Hooks> weakHooks = h;
        std::weak_ptr<WebcamCapture> w = owner;
        owner->video_.async([w, ref, weakHooks] {
            if (auto hooks = weakHooks.lock()) hooks->deliveryPosted = false;
            if (auto self = w.lock()) self->deliver(ref);
            gst_object_unref(ref);
        });
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<Hooks>(hooks),
                               [](gpointer data) { delete static_cast<std::shared_ptr<Hooks>*>(data); });
    gst_object_unref(sink);

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            const auto& h = *static_cast<std::shared_ptr<Hooks>*>(data);
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                if (auto owner = h->owner.lock()) {
                    std::weak_ptr<WebcamCapture> w = owner;
                    const std::uint64_t generation = h->generation;
                    owner->session_.async([w, generation] {
                        if (auto self = w.lock()) self->handleEndOfStream(generation);
                    });
                }
                return dropped(message);
            }
            if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return dropped(message);
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            std::string text = error && error->message ? error->message : "";
            logLine("error from " + std::string(GST_MESSAGE_SRC_NAME(message) ? GST_MESSAGE_SRC_NAME(message) : "?") +
                    ": " + text + (debug ? " (" + std::string(debug) + ")" : ""));
            if (error) g_error_free(error);
            g_free(debug);
            h->noteError(text);
            if (auto owner = h->owner.lock()) {
                std::weak_ptr<WebcamCapture> w = owner;
                const std::uint64_t generation = h->generation;
                owner->session_.async([w, generation, text] {
                    if (auto self = w.lock()) self->handleRuntimeError(generation, text);
                });
            }
            return dropped(message);
        },
        new std::shared_ptr<Hooks>(hooks), [](gpointer data) { delete static_cast<std::shared_ptr<Hooks>*>(data); });
    gst_object_unref(bus);

    pipeline_ = pipeline;
    if (!awaitStart(*hooks)) {
        // A bin fails its state change before the error that failed it reaches the bus;
        // on a busy machine that can take a while, and only this failure path waits.
        std::optional<std::string> error = hooks->error();
        for (int i = 0; i < 100 && !error && !closed_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            error = hooks->error();
        }
        const std::string why = error.value_or("");
        teardown();
        if (closed_) return;  // given up for quitting: no failure to tell
        if (why.empty()) logLine("the pipeline did not start");
        post({Event::Kind::failed, withReason(kDidNotStart, why)});
        return;
    }
    camera_ = camera;
    post({Event::Kind::running, name});
}

bool WebcamCapture::awaitStart(Hooks& hooks) {
    GstStateChangeReturn change = gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    // The pipeline is playing once its sink holds a first frame; an error before
    // that means it did not start.
    const auto startWait = static_cast<GstClockTime>(options_.startWaitSec * GST_SECOND);
    for (GstClockTime waited = 0; change == GST_STATE_CHANGE_ASYNC && waited < startWait; waited += 20 * GST_MSECOND) {
        if (hooks.error() || closed_) return false;
        change = gst_element_get_state(pipeline_, nullptr, nullptr, 20 * GST_MSECOND);
    }
    return change != GST_STATE_CHANGE_FAILURE && !hooks.error();
}

void WebcamCapture::teardown() {
    if (!pipeline_) return;
    ++generation_;  // late errors of this pipeline no longer count
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline_));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    hooks_.reset();
}

void WebcamCapture::handleRuntimeError(std::uint64_t generation, const std::string& message) {
    if (generation != generation_ || !wantsRunning_ || !pipeline_) return;
    if (camera_ && !cameraPresent(camera_->path)) {
        // The error was the camera going away: a disconnection, not a failure.
        handleDeviceRemoved(camera_->path);
        return;
    }
    if (!restartedAfterError_) {
        restartedAfterError_ = true;
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        // Errors the first run still has in flight must not spend the second chance.
        hooks_->generation = ++generation_;
        if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) return;
    }
    teardown();
    post({Event::Kind::failed, message.empty() ? kStopped : message});
}

void WebcamCapture::handleEndOfStream(std::uint64_t generation) {
    if (generation != generation_ || !wantsRunning_ || !pipeline_) return;
    // No more frames will come: the camera has stopped, whatever the source.
    logLine("end of stream");
    teardown();
    post({Event::Kind::failed, kStopped});
}

void WebcamCapture::handleDeviceRemoved(const std::string& path) {
    if (!camera_ || camera_->path != path) return;
    teardown();
    camera_.reset();
    post({Event::Kind::disconnected, {}});
}

void WebcamCapture::handleDeviceAdded() {
    if (wantsRunning_ && !camera_ && !options_.pipeline) configureAndStart();
}

void WebcamCapture::post(Event event) {
    std::weak_ptr<WebcamCapture> weak = weak_from_this();
    MainQueue::post([weak, event] {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<const EventHandler> handler;
        {
            std::lock_guard lock(self->handlerMutex_);
            handler = self->onEvent_;
        }
        if (handler) (*handler)(event);
    });
}

std::optional<double> WebcamCapture::takenAt(GstElement* sink, GstSample* sample, GstBuffer* buffer) {
    // A buffer's time is stream time; its segment turns it into running time, and
    // base time + running time is the pipeline clock's. With the monotonic system
    // clock that is CLOCK_MONOTONIC, the clock of uptime().
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (!segment || segment->format != GST_FORMAT_TIME || !GST_BUFFER_PTS_IS_VALID(buffer)) return std::nullopt;
    const GstClockTime running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    GstClock* clock = gst_element_get_clock(sink);
    std::optional<double> taken;
    if (clock && GST_IS_SYSTEM_CLOCK(clock) && GST_CLOCK_TIME_IS_VALID(running)) {
        GstClockType type = GST_CLOCK_TYPE_REALTIME;
        g_object_get(clock, "clock-type", &type, nullptr);
        if (type == GST_CLOCK_TYPE_MONOTONIC) taken = double(gst_element_get_base_time(sink) + running) / 1e9;
    }
    if (clock) gst_object_unref(clock);
    return taken;
}

void WebcamCapture::deliver(GstElement* sink) {
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 0);
    if (!sample) return;
    const double arrived = uptime();
    std::shared_ptr<const FrameHandler> handler;
    if (!closed_) {
        std::lock_guard lock(handlerMutex_);
        handler = onFrame_;
    }
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstVideoFrame frame;
    if (handler && buffer && caps && gst_video_info_from_caps(&info, caps) &&
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        const double taken = std::min(arrived, takenAt(sink, sample, buffer).value_or(arrived));
        CameraFrame camera{
            {static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
             GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0)},
            taken};
        (*handler)(camera);
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
}

}  // namespace jovra
