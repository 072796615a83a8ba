#pragma once

#include "tracking/AppState.h"
#include "app/AppWorkers.h"
#include "sys/dispatch/ChangeSignal.h"
#include "tracking/CameraSource.h"
#include "tracking/TrackingPipeline.h"

#include <memory>
#include <string>
#include <system_error>

namespace jovra {

class UserDefaults;

// The application's central model: tracking state and settings shown by the
// main window, the tray menu and the Flight Bar, and the user's commands
// (Start, Stop, Center View, Pause) carried to the tracking chain. Main thread
// only. Every assignment to a published value notifies, an equal one included.
class AppModel : public std::enable_shared_from_this<AppModel> {
public:
    enum class Field {
        camera,
        face,
        confidence,
        framesPerSecond,
        link,
        isRunning,
        isCentered,
        isPaused,
        notice,
        sensitivity,
        leanEnabled,
        keepOnTop
    };

    // What the capture reports, on the main thread.
    using CaptureEvent = CameraSource::Event;

    // The pipeline's published tracking picture, at most ten a second.
    using Snapshot = TrackingPipeline::Snapshot;

    // Often enough for the feed's half-second hello that keeps this application the
    // plug-in's peer while it does not track.
    static constexpr double helloInterval = 0.25;
    static constexpr double centerMaxAge = 0.5;

    // Reads the settings, pushes them to the sender, opens its socket and starts
    // the hello timer. `defaults` may be none (nothing read or stored).
    static std::shared_ptr<AppModel> make(CameraSource& camera, PoseOutput& sender, PoseSource& pipeline,
                                          AppHooks hooks, std::shared_ptr<UserDefaults> defaults);
    ~AppModel();

    const AppState& state() const { return state_; }
    ChangeSignal<Field>& changed() { return changed_; }

    void startTracking();
    void stopTracking();
    void centerView();
    void togglePause();

    // The settings, through the main window's slider and toggles and the menu.
    void setSensitivity(double value);
    void setLeanEnabled(bool value);
    void setKeepOnTop(bool value);

    void handleCaptureEvent(const CaptureEvent& event);
    void applySnapshot(const Snapshot& snapshot);
    void helloTick();

    // A sentence from another part of the application (the flight store) shown as the
    // notice, until a newer one replaces it.
    void showNotice(std::string notice);
    // The same for why nothing is sent to the plug-in (this instance does not record),
    // which comes back whenever nothing newer stands, as tracking goes on without effect.
    void showStandingNotice(std::string notice);
    // Takes that sentence away again (shown, or standing) when it is still the notice.
    void withdrawNotice(const std::string& notice);

    // Quit-time teardown in order; returns once the feed's and review's queues drained.
    void shutdown();

    static constexpr const char* socketNotice = "Could not open a local network socket for X-Plane.";
    static constexpr const char* centerNotice = "Sit as you fly, look at the screen, then press Center View.";
    static constexpr const char* deniedNotice =
        "Allow this user to use the camera (the \u201Cvideo\u201D group), then press Start.";
    static constexpr const char* noFaceNotice = "No face in view. Look at the screen, then press Center View.";
    static constexpr const char* noCameraNotice = "No camera found.";
    // Said once at start when the settings file was damaged and set aside.
    static std::string settingsResetNotice(const std::string& oldFile);
    // The flight recorder's folder is another process's: this one records nothing, and
    // leaves the plug-in to the one that does.
    static std::string folderInUseNotice(const std::string& folder);
    // Flights cannot be written into `folder`, for the reason `error`.
    static std::string flightsNotSavedNotice(const std::string& folder, std::error_code error);
    // A flight in the air cannot be checkpointed in `folder`, for the reason `error`: it
    // is lost should the application end before the flight does.
    static std::string flightsInTheAirNotKeptNotice(const std::string& folder, std::error_code error);
    static constexpr const char* disconnectedNotice =
        "Camera disconnected. Tracking resumes when it returns; press Center View then.";

private:
    AppModel(CameraSource& camera, PoseOutput& sender, PoseSource& pipeline, AppHooks hooks,
             std::shared_ptr<UserDefaults> defaults);
    void start();
    void beginTracking();
    void cameraDenied();
    void pushSensitivity();

    template <typename T>
    void assign(T& slot, T value, Field field);
    void setNotice(std::optional<std::string> notice);

    CameraSource& camera_;
    PoseOutput& sender_;
    PoseSource& pipeline_;
    AppHooks hooks_;
    std::shared_ptr<UserDefaults> defaults_;
    std::function<void()> cancelHelloTimer_;
    std::optional<std::string> standingNotice_;
    ChangeSignal<Field> changed_;
    AppState state_;
};

}  // namespace jovra
