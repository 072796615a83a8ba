#pragma once

#include "app/AppWorkers.h"

#include <memory>

namespace jovra {

class DesktopPoseSender;

// The pose sender as the application model drives it.
class SenderOutput final : public PoseOutput {
public:
    explicit SenderOutput(std::shared_ptr<DesktopPoseSender> sender) : sender_(std::move(sender)) {}

    bool open() override;
    bool isOpen() override;
    void close() override;
    void startOutput() override;
    void stopOutput() override;
    void resetOutput() override;
    void setSensitivity(float gain) override;
    void setTranslationOn(bool on) override;
    void setPaused(bool paused) override;
    void sendHello() override;

private:
    std::shared_ptr<DesktopPoseSender> sender_;
};

}  // namespace jovra
