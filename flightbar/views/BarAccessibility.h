#pragma once

// What a screen reader is told about the bar's painted buttons where Qt's guess says
// too little: a painted tab or toggle reads as a button without its state.
namespace jovra::BarAccessibility {

// Makes the tabs read as tabs that say which one shows, and PIN as a switch that says
// whether it is on.
void install();

}  // namespace jovra::BarAccessibility
