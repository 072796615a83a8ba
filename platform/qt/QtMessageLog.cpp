#include "platform/qt/QtMessageLog.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

#include "sys/text/EscapedControls.h"

namespace jovra::QtMessageLog {

namespace {

void write(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Every part the pattern brings in may be outside text, not the message alone: the
    // application's name comes from argv[0], a file, function or category from wherever
    // the message was made. Escaping the line as a whole, the message's own line breaks
    // included, keeps each message to one line.
    const QString line = qFormatLogMessage(type, context, message);
    // A message the pattern makes nothing of prints nothing, as with Qt's own handler.
    if (line.isNull()) return;
    std::fprintf(stderr, "%s\n", escapedControls(line.toStdString()).c_str());
    std::fflush(stderr);
    // Qt itself ends the process after a fatal message.
}

}  // namespace

void install() { qInstallMessageHandler(write); }

}  // namespace jovra::QtMessageLog
