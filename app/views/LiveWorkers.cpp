#include "app/views/LiveWorkers.h"

#include "app/PluginPort.h"
#include "app/SenderOutput.h"
#include "link/DesktopPoseSender.h"
#include "link/FlightFeed.h"
#include "platform/camera/WebcamCapture.h"
#include "platform/dispatch/Uptime.h"

#include <QTimer>

#include <cstdio>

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

// A stand-in until the tracking pipeline is wired in.
class NoPoses final : public PoseSource {
public:
    bool centerOnLatest(const std::function<bool(double)>&) override { return false; }
    void reset() override {}
};

std::uint16_t pluginPort() {
    const PluginPort configured = PluginPort::fromEnvironment();
    if (!configured.warning.empty()) std::fprintf(stderr, "JOVRA Desktop: %s\n", configured.warning.c_str());
    return configured.port;
}

class Workers final : public LiveWorkers {
public:
    // Flight samples are dropped until the Pilot Review is there to take them.
    Workers()
        : feed_(FlightFeed::make()),
          capture_(WebcamCapture::make()),
          // Everything the plug-in sends goes to the flight feed, stamped on arrival.
          sender_(DesktopPoseSender::make(pluginPort(), uptime,
                                          [feed = feed_](std::vector<std::uint8_t> datagram) {
                                              feed->ingest(datagram, uptime());
                                          })),
          output_(sender_) {}

    CameraSource& camera() override { return *capture_; }
    PoseOutput& sender() override { return output_; }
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
    std::shared_ptr<DesktopPoseSender> sender_;
    SenderOutput output_;
    NoPoses pipeline_;
};

}  // namespace

std::unique_ptr<LiveWorkers> LiveWorkers::make(std::shared_ptr<UserDefaults>) { return std::make_unique<Workers>(); }

}  // namespace jovra
