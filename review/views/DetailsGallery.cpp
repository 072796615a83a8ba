#include "review/views/DetailsGallery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "review/views/FlightDetailsPane.h"
#include "review/views/GalleryFlights.h"
#include "review/views/ReplayPane.h"

namespace jovra {

namespace {

std::unique_ptr<QWidget> details(bool interrupted, bool loaded, bool open) {
    const FlightRecord& record = interrupted ? galleryInterruptedFlight() : galleryFlights().front();
    auto pane = std::make_unique<FlightDetailsPane>(
        record.id, "HISTORY",
        [&record, loaded](Uuid, std::function<void(std::optional<PilotReview::FlightDetails>)> done) {
            if (loaded) done(PilotReview::details(record, galleryFlights()));
        },
        [] {});
    pane->resize(620, 350);
    pane->show();
    QApplication::processEvents();
    if (open) {
        for (auto* b : pane->findChildren<QAbstractButton*>())
            if (b->text() == "Why this score?" || b->text() == "Based on") b->click();
        // Scrubbed to the middle of the flight.
        if (!record.track.empty())
            pane->setScrubT((record.track.front().simTimeSec + record.track.back().simTimeSec) / 2);
    }
    return pane;
}

std::unique_ptr<QWidget> replay() {
    auto pane = details(false, true, false);
    auto* details = static_cast<FlightDetailsPane*>(pane.get());
    details->resize(620, 350);
    details->setReduceMotion(true);  // the picture shows where the replay is, not a glide towards it
    details->startReplay();
    if (details->replay()) details->replay()->seek(details->replay()->clock().range.lower + 48);
    return pane;
}

}  // namespace

const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& detailsGalleryStates() {
    static const std::map<std::string, std::function<std::unique_ptr<QWidget>()>> all{
        {"review-details-loading", [] { return details(false, false, false); }},
        {"review-details", [] { return details(false, true, false); }},
        {"review-details-open", [] { return details(false, true, true); }},
        {"review-details-incomplete", [] { return details(true, true, true); }},
        {"review-details-replay", replay},
    };
    return all;
}

}  // namespace jovra
