#pragma once

#include <vector>

#include "review/RatingPaneText.h"
#include "scoring/PilotRatingOverview.h"
#include "scoring/RatingConfiguration.h"

class QWidget;

namespace jovra {

// The rating page's lower cards. They hold no state and have no actions.

// "FLIGHTS USED FOR YOUR RATING": the window's flights with their scores.
QWidget* makeRatingFlightsCard(const PilotRatingOverview& overview);
// "YOUR PROGRESS": the rating after each recent scored flight, beside three figures.
QWidget* makeRatingProgressCard(const PilotRatingOverview& overview);
// "HOW YOUR RATING WORKS": the components' shares and when a flight counts.
QWidget* makeRatingRulesCard(const std::vector<RatingPaneText::ComponentShare>& shares,
                             const RatingConfiguration& configuration);

}  // namespace jovra
