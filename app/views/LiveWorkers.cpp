#include "app/views/LiveWorkers.h"

#include "link/FlightFeed.h"
#include "platform/camera/WebcamCapture.h"
#include "platform/dispatch/Uptime.h"

#include <QTimer>

namespace jovra {
namespace {

// Runs `tick` every `interval` seconds on the Qt loop until the returned call.
std::function<void()> startQtTimer(double interval, std::function<void()> tick) {
    auto* timer = new QTimer;
    timer->setInterval(static_cast<int>(interval * 1000));
    QObject::connect(timer, &QTimer::timeout, timer, std::move(tick));
    timer->start();
    return [timer] {
        timer->stop();
        timer->deleteLater();
    };
}

// Stand-ins until the pose sender and the tracking pipeline are wired in.
class NoOutput final : public PoseOutput {
public:
    bool open() override { return true; }
    bool isOpen() override { return true; }
    void close() override {}
    void startOutput() override {}
    void stopOutput() override {}
    void resetOutput() override {}
    void setSensitivity(float) override {}
    void setTranslationOn(bool) override {}
    void setPaused(bool) override {}
    void sendHello() override {}
};

class NoPoses final : public PoseSource {
public:
    bool centerOnLatest(const std::function<bool(double)>&) override { return false; }
    void reset() override {}
};

class Workers final : public LiveWorkers {
public:
    // Flight samples are dropped until the Pilot Review is there to take them.
    Workers() : feed_(FlightFeed::make()), capture_(WebcamCapture::make()) {}

    CameraSource& camera() override { return *capture_; }
    PoseOutput& sender() override { return sender_; }
    PoseSource& pipeline() override { return pipeline_; }
    AppHooks hooks() override {
        AppHooks hooks;
        hooks.uptime = uptime;
        hooks.startTimer = startQtTimer;
        hooks.shouldSayHello = [feed = feed_](double now) { return feed->shouldSayHello(now); };
        hooks.drainFeed = [feed = feed_] { feed->drain(); };
        return hooks;
    }
    void deliverTo(std::weak_ptr<AppModel> model) override {
        // The capture already hops to the main queue; the model is held weakly.
        capture_->setOnEvent([model](const CameraSource::Event& event) {
            if (auto m = model.lock()) m->handleCaptureEvent(event);
        });
    }

private:
    std::shared_ptr<FlightFeed> feed_;
    std::shared_ptr<WebcamCapture> capture_;
    NoOutput sender_;
    NoPoses pipeline_;
};

}  // namespace

std::unique_ptr<LiveWorkers> LiveWorkers::make(std::shared_ptr<UserDefaults>) { return std::make_unique<Workers>(); }

}  // namespace jovra
