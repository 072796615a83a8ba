#include "app/views/LiveWorkers.h"

#include "app/PipelineSource.h"
#include "app/PluginPort.h"
#include "app/SenderOutput.h"
#include "app/StorageNotices.h"
#include "flightbar/FeedSources.h"
#include "link/DesktopPoseSender.h"
#include "link/FlightFeed.h"
#include "platform/camera/WebcamCapture.h"
#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/Uptime.h"
#include "sys/settings/UserDefaults.h"
#include "sys/text/EscapedControls.h"
#include "platform/vision/DlibFaceRegions.h"
#include "review/PilotReview.h"
#include "tracking/Diagnostics.h"
#include "tracking/TrackingPipeline.h"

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

std::uint16_t pluginPort() {
    const PluginPort configured = PluginPort::fromEnvironment();
    // The warning quotes the variable's value.
    if (!configured.warning.empty())
        std::fprintf(stderr, "JOVRA Desktop: %s\n", escapedControls(configured.warning).c_str());
    return configured.port;
}

class Workers final : public LiveWorkers {
public:
    explicit Workers(const std::shared_ptr<UserDefaults>& defaults)
        : review_(PilotReview::make()),
          // Flight samples go to the recorder; without a review they are dropped.
          feed_(FlightFeed::make([review = review_](const FlightSample& sample) {
              if (review) review->ingest(sample);
          })),
          capture_(WebcamCapture::make()),
          // Everything the plug-in sends goes to the flight feed, stamped on arrival.
          sender_(DesktopPoseSender::make(
              pluginPort(), uptime,
              [feed = feed_](std::vector<std::uint8_t> datagram) { feed->ingest(datagram, uptime()); },
              // The instance that records owns the link: while another records, this one
              // neither greets the plug-in nor sends it poses, which would take its reports away.
              [review = review_] { return !review || !review->leavesLinkToAnother(); })),
          diagnostics_(defaults ? Diagnostics::make(*defaults) : nullptr),
          pipeline_(std::make_shared<TrackingPipeline>(TrackingPipeline::Output::of(sender_), diagnostics_,
                                                       std::make_shared<DlibFaceRegions>(), uptime)),
          output_(sender_),
          source_(pipeline_, sender_, capture_->videoQueue()),
          barSources_(feed_, FeedSources::statusOf(review_),
                      [sender = sender_](const QueryDatagram& query) { sender->send(query); }) {
        // Frames go straight from the capture to the pipeline on the video queue.
        capture_->setOnFrame([pipeline = pipeline_](const CameraFrame& frame) { pipeline->process(frame); });
        // A flight the store refused (a full disk) is stored soon after room returns.
        if (review_)
            stopRetries_ = startQtTimer(kRetrySeconds, [review = std::weak_ptr<PilotReview>(review_)] {
                if (auto r = review.lock()) {
                    // An instance that could not record takes over once the recording one is
                    // gone; first, so that a folder writable again is told of once.
                    r->recordWhenFree();
                    r->retryUnstored();
                    r->takeUpEndedRecorders();
                }
            });
    }

    ~Workers() override {
        if (stopRetries_) stopRetries_();
    }

    CameraSource& camera() override { return *capture_; }
    PoseOutput& sender() override { return output_; }
    PoseSource& pipeline() override { return source_; }
    FeedSources& barSources() override { return barSources_; }
    std::shared_ptr<PilotReview> review() override { return review_; }

    AppHooks hooks() override {
        AppHooks hooks;
        hooks.uptime = uptime;
        hooks.startTimer = startQtTimer;
        hooks.shouldSayHello = [feed = feed_, sender = sender_](double now) {
            return feed->shouldSayHello(now, sender->lastPoseSentAt());
        };
        hooks.drainFeed = [feed = feed_] { feed->drain(); };
        if (review_)
            hooks.drainReview = [review = review_] {
                review->stopReading();  // a start-up salvage or reading of the flights need not finish first
                review->drain();
            };
        if (diagnostics_) hooks.closeDiagnostics = [diagnostics = diagnostics_] { diagnostics->close(); };
        return hooks;
    }

    void deliverTo(std::weak_ptr<AppModel> model) override {
        // The capture already hops to the main queue; the model is held weakly.
        capture_->setOnEvent([model](const CameraSource::Event& event) {
            if (auto m = model.lock()) m->handleCaptureEvent(event);
        });
        pipeline_->onSnapshot = [model](const TrackingPipeline::Snapshot& snapshot) {
            MainQueue::post([model, snapshot] {
                if (auto m = model.lock()) m->applySnapshot(snapshot);
            });
        };
        if (!review_) return;
        review_->setStorageProblemHandler(StorageNotices::handlerFor(model));
    }

private:
    static constexpr double kRetrySeconds = 3;

    std::shared_ptr<PilotReview> review_;
    std::shared_ptr<FlightFeed> feed_;
    std::shared_ptr<WebcamCapture> capture_;
    std::shared_ptr<DesktopPoseSender> sender_;
    std::shared_ptr<Diagnostics> diagnostics_;
    std::shared_ptr<TrackingPipeline> pipeline_;
    SenderOutput output_;
    PipelineSource source_;
    FeedSources barSources_;
    std::function<void()> stopRetries_;
};

}  // namespace

std::unique_ptr<LiveWorkers> LiveWorkers::make(std::shared_ptr<UserDefaults> defaults) {
    return std::make_unique<Workers>(defaults);
}

}  // namespace jovra
