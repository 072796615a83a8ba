#include "platform/qt/QtMessageLog.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

#include "sys/text/EscapedControls.h"

namespace jovra::QtMessageLog {

namespace {

void write(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Only the message is outside text; the pattern's parts (category, type) are Qt's.
    const QString escaped = QString::fromStdString(escapedControls(message.toStdString()));
    const QString line = qFormatLogMessage(type, context, escaped);
    // A message the pattern makes nothing of prints nothing, as with Qt's own handler.
    if (line.isNull()) return;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    // Qt itself ends the process after a fatal message.
}

}  // namespace

void install() { qInstallMessageHandler(write); }

}  // namespace jovra::QtMessageLog
