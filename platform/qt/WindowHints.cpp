#include "platform/qt/WindowHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>

namespace jovra::WindowHints {

namespace {

Display* x11Display() {
    if (QGuiApplication::platformName() != "xcb") return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// A mapped window's state is changed by a request to the root window, which the
// window manager carries out.
void askWindowManager(Display* display, QWidget* window, const char* message, std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window->winId());
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    int i = 0;
    for (long value : data) event.xclient.data.l[i++] = value;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

bool setKeepOnTop(QWidget* window, bool on) {
    Display* display = x11Display();
    if (!window || !window->isVisible() || !display) return false;
    // Both properties at once; the last 1 says the request comes from an application.
    askWindowManager(display, window, "_NET_WM_STATE",
                     {on ? 1 : 0, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False)),
                      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_STICKY", False)), 1});
    XFlush(display);
    return true;
}

bool setOnAllWorkspaces(QWidget* window) {
    Display* display = x11Display();
    if (!window || !display) return false;
    constexpr long allDesktops = 0xFFFFFFFF;
    const Atom desktop = XInternAtom(display, "_NET_WM_DESKTOP", False);
    const long value = allDesktops;
    XChangeProperty(display, static_cast<Window>(window->winId()), desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    if (window->isVisible()) {
        askWindowManager(display, window, "_NET_WM_DESKTOP", {allDesktops, 1});
        askWindowManager(display, window, "_NET_WM_STATE",
                         {1, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_STICKY", False)), 0, 1});
    }
    XFlush(display);
    return true;
}

}  // namespace jovra::WindowHints
