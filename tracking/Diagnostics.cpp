#include "tracking/Diagnostics.h"

#include "sys/dispatch/StrictTimer.h"
#include "sys/dispatch/Uptime.h"
#include "sys/settings/UserDefaults.h"
#include "sys/settings/PrivateDirectories.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace jovra {

namespace {

// Fixed-point text that ignores the C locale (Qt sets it from the environment).
void appendFixed(std::string& out, double value, int precision) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

void cell(std::string& out, std::optional<double> value) {
    out += ',';
    if (value && std::isfinite(*value)) appendFixed(out, *value, 4);
}

const char* verdictName(SampleGate::Verdict v) {
    switch (v) {
    case SampleGate::Verdict::accept: return "accept";
    case SampleGate::Verdict::rejectInvalid: return "invalid";
    case SampleGate::Verdict::rejectFit: return "fit";
    case SampleGate::Verdict::rejectJump: return "jump";
    case SampleGate::Verdict::rejectUnconfirmed: return "confirm";
    }
    return "";
}

std::FILE* createExclusively(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "w");
    if (!file) ::close(fd);
    return file;
}

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double processCpuSeconds() {
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

Diagnostics::Diagnostics() : queue_("com.velmorth.jovra.desktop.diagnostics", QueuePriority::utility) {}

Diagnostics::~Diagnostics() {
    if (timer_) timer_->cancel();
    if (frames_) std::fclose(frames_);
    if (resources_) std::fclose(resources_);
}

std::shared_ptr<Diagnostics> Diagnostics::make(const UserDefaults& defaults) {
    const auto folder = defaults.readString(directoryKey);
    if (!folder.found() || folder.value.empty()) return nullptr;
    return create(folder.value);
}

std::shared_ptr<Diagnostics> Diagnostics::create(const std::filesystem::path& folder, std::time_t created,
                                                 double resourcePeriod) {
    if (createPrivateDirectories(folder)) return nullptr;
    std::error_code error;

    std::tm local{};
    localtime_r(&created, &local);
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0) return nullptr;

    std::shared_ptr<Diagnostics> d(new Diagnostics());
    // A second run within the same second must not overwrite the first one's logs.
    for (int attempt = 1; attempt <= 100 && !d->frames_; ++attempt) {
        const std::string suffix = attempt == 1 ? "" : "-" + std::to_string(attempt);
        const auto framesPath = folder / ("frames-" + std::string(stamp) + suffix + ".csv");
        const auto resourcesPath = folder / ("resources-" + std::string(stamp) + suffix + ".csv");
        std::FILE* frames = createExclusively(framesPath);
        if (!frames) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        std::FILE* resources = createExclusively(resourcesPath);
        if (!resources) {
            const int reason = errno;
            std::fclose(frames);
            std::filesystem::remove(framesPath, error);
            if (reason == EEXIST) continue;
            return nullptr;
        }
        d->frames_ = frames;
        d->resources_ = resources;
        d->framesPath_ = framesPath;
        d->resourcesPath_ = resourcesPath;
    }
    if (!d->frames_) return nullptr;
    if (std::fprintf(d->frames_, "%s\n", framesHeader) < 0 ||
        std::fprintf(d->resources_, "%s\n", resourcesHeader) < 0 || std::fflush(d->frames_) != 0 ||
        std::fflush(d->resources_) != 0)
        return nullptr;

    std::weak_ptr<Diagnostics> weak = d;
    d->timer_ = std::make_unique<StrictTimer>(
        "com.velmorth.jovra.desktop.diagnostics.timer", resourcePeriod, uptime() + resourcePeriod,
        [weak] {
            if (auto self = weak.lock())
                self->queue_.async([weak] {
                    if (auto s = weak.lock()) s->sampleResources();
                });
        },
        QueuePriority::utility);
    return d;
}

std::string Diagnostics::formatRow(const FrameRow& r) {
    std::string out;
    out.reserve(320);
    appendFixed(out, r.t, 4);
    cell(out, r.frameAgeMs);
    cell(out, r.procMs);
    cell(out, r.detectMs);
    cell(out, r.landmarksMs);
    out += r.measured ? ",1" : ",0";
    out += ',';
    if (r.verdict) out += verdictName(*r.verdict);
    cell(out, r.fit);
    cell(out, r.landmarkConfidence ? std::optional<double>(*r.landmarkConfidence) : std::nullopt);
    if (r.raw) {
        for (float v : {r.raw->yaw, r.raw->pitch, r.raw->roll, r.raw->x, r.raw->y, r.raw->z}) cell(out, v);
    } else {
        out += ",,,,,,";
    }
    cell(out, r.visionYaw);
    cell(out, r.visionPitch);
    cell(out, r.visionRoll);
    if (r.sent) {
        out += r.sent->tracked ? ",1,1," : ",1,0,";
        out += std::to_string(r.sent->sequence);
        for (float v : {r.sent->yaw, r.sent->pitch, r.sent->roll, r.sent->x, r.sent->y, r.sent->z}) cell(out, v);
    } else {
        out += ",0,,,,,,,,";
    }
    out += ',';
    out += DesktopPoseSender::linkName(r.link);
    cell(out, r.endToEndMs);
    cell(out, r.blend ? std::optional<double>(*r.blend) : std::nullopt);
    return out;
}

void Diagnostics::logFrame(const FrameRow& row) {
    std::weak_ptr<Diagnostics> weak = weak_from_this();
    queue_.async([weak, row] {
        auto self = weak.lock();
        if (!self || !self->frames_) return;
        const std::string line = formatRow(row) + '\n';
        std::fwrite(line.data(), 1, line.size(), self->frames_);
        std::fflush(self->frames_);
    });
}

void Diagnostics::sampleResources() {
    if (!resources_) return;
    const double now = uptime();
    const double cpu = processCpuSeconds();
    if (lastSample_ && now > lastSample_->wall) {
        std::string line;
        appendFixed(line, now, 3);
        line += ',';
        appendFixed(line, (cpu - lastSample_->cpu) / (now - lastSample_->wall) * 100.0, 1);
        line += ',';
        appendFixed(line, residentMiB(), 1);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), resources_);
        std::fflush(resources_);
    }
    lastSample_ = Sample{cpu, now};
}

void Diagnostics::close() {
    if (timer_) timer_->cancel();
    queue_.sync([this] {
        if (frames_) std::fclose(frames_);
        if (resources_) std::fclose(resources_);
        frames_ = nullptr;
        resources_ = nullptr;
    });
}

}  // namespace jovra
