#pragma once

// Qt's own messages quote what Qt was given: a command-line value, a path from the
// environment. They go to standard error as Qt writes them (its message pattern
// included), one line each, with every control in that line escaped as the
// application's own lines are, so none reaches a terminal or forges a line of its own.
namespace jovra::QtMessageLog {

// Called before the application object is made: making it reads the command line and
// may already warn.
void install();

}  // namespace jovra::QtMessageLog
