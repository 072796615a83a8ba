#include "app/SenderOutput.h"

#include "link/DesktopPoseSender.h"
#include "link/QueryDatagrams.h"

namespace jovra {

bool SenderOutput::open() { return sender_->open(); }
bool SenderOutput::isOpen() { return sender_->isOpen(); }
void SenderOutput::close() { sender_->close(); }
void SenderOutput::startOutput() { sender_->startOutput(); }
void SenderOutput::stopOutput() { sender_->stopOutput(); }
void SenderOutput::resetOutput() { sender_->resetOutput(); }
void SenderOutput::setSensitivity(float gain) { sender_->setSensitivity(gain); }
void SenderOutput::setTranslationOn(bool on) { sender_->setTranslationOn(on); }
void SenderOutput::setPaused(bool paused) { sender_->setPaused(paused); }

void SenderOutput::sendHello() {
    const QueryDatagram hello = helloDatagram();
    sender_->send(hello);
}

}  // namespace jovra
