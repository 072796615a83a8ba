#pragma once

#include "link/DesktopPoseSender.h"
#include "link/PosePacket.h"
#include "sys/dispatch/SerialQueue.h"
#include "tracking/HeadPose.h"
#include "tracking/SampleGate.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace jovra {

class StrictTimer;
class UserDefaults;

// Optional CSV logs for performance analysis: one row per processed camera frame
// and one row per second of the process's CPU and memory use. Exists only when the
// setting "JOVRADiagnosticsDirectory" names a folder. Every write happens on the
// diagnostics queue, so a slow disk never delays a frame.
class Diagnostics : public std::enable_shared_from_this<Diagnostics> {
public:
    struct FrameRow {
        double t = 0;           // uptime seconds
        double frameAgeMs = 0;  // processing start minus the frame's presentation time
        double procMs = 0;
        std::optional<double> detectMs;
        std::optional<double> landmarksMs;
        bool measured = false;
        std::optional<SampleGate::Verdict> verdict;  // none when no pose reached the gate
        double fit = NAN;
        std::optional<float> landmarkConfidence;
        std::optional<HeadPose> raw;  // solved pose, camera convention
        std::optional<double> visionYaw, visionPitch, visionRoll;
        std::optional<PosePacket::Fields> sent;
        DesktopPoseSender::Link link = DesktopPoseSender::Link::idle;
        std::optional<double> endToEndMs;
        std::optional<float> blend;
    };

    static constexpr const char* directoryKey = "JOVRADiagnosticsDirectory";
    static constexpr const char* framesHeader =
        "t,frame_age_ms,proc_ms,detect_ms,landmarks_ms,measured,verdict,fit,lm_conf,raw_yaw,raw_pitch,raw_roll,"
        "raw_x,raw_y,raw_z,vis_yaw,vis_pitch,vis_roll,sent,sent_tracked,seq,out_yaw,out_pitch,out_roll,out_x,"
        "out_y,out_z,link,e2e_ms,blend";
    static constexpr const char* resourcesHeader = "t,cpu_percent_of_one_core,footprint_mb";

    // None when the setting is absent, empty or the logs cannot be created.
    static std::shared_ptr<Diagnostics> make(const UserDefaults& defaults);
    // Creates the folder and both files, stamped with the local time `created`,
    // and starts the resource sample every `resourcePeriod` seconds (first after one
    // period). Files are created exclusively: a name already taken gets a suffix.
    static std::shared_ptr<Diagnostics> create(const std::filesystem::path& folder,
                                               std::time_t created = std::time(nullptr), double resourcePeriod = 1.0);
    ~Diagnostics();

    Diagnostics(const Diagnostics&) = delete;
    Diagnostics& operator=(const Diagnostics&) = delete;

    // Copies the row and writes it on the queue; nothing once closed.
    void logFrame(const FrameRow& row);
    // Stops the resource sample and closes both files; waits for the queue.
    void close();

    SerialQueue& queue() { return queue_; }
    const std::filesystem::path& framesPath() const { return framesPath_; }
    const std::filesystem::path& resourcesPath() const { return resourcesPath_; }

    // One frames-file line, without the line break.
    static std::string formatRow(const FrameRow& row);

private:
    Diagnostics();
    void sampleResources();

    SerialQueue queue_;
    std::FILE* frames_ = nullptr;
    std::FILE* resources_ = nullptr;
    std::unique_ptr<StrictTimer> timer_;
    struct Sample {
        double cpu = 0;
        double wall = 0;
    };
    std::optional<Sample> lastSample_;
    std::filesystem::path framesPath_;
    std::filesystem::path resourcesPath_;
};

}  // namespace jovra
