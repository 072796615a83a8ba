#pragma once

class QWidget;

namespace jovra::WindowHints {

// Asks the window manager to keep a shown window above others and on every
// workspace (EWMH "above" and "sticky"), or to stop. Returns false when there is
// no X11 window manager to ask (other platforms, or the window is not shown);
// callers apply it again when the window next appears.
bool setKeepOnTop(QWidget* window, bool on);

// Puts a window on every workspace (EWMH "sticky", desktop 0xFFFFFFFF): the
// property for the window manager's next look at it, and, once the window is
// shown, a request for the change now. False without X11.
bool setOnAllWorkspaces(QWidget* window);

}  // namespace jovra::WindowHints
