#pragma once

// What the start-up benches share: a child process of the bench reports the moments
// it reached as lines "at <what> <steady-clock microseconds>" and other figures as
// "<what> <value>" on its output; the parent reads the moments back as times since it
// started the child.

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QTemporaryDir;

namespace bench {

qint64 nowMicros();

// Prints "at <what> <now>" and flushes, so that the parent sees it even if the child
// is then killed.
void report(const char* what);
// Prints "<what> <value>".
void reportValue(const char* what, double value);
// Prints "peak <MiB>", the process's peak resident size so far (VmHWM).
void reportPeakResident();

// Calls `then` from the event loop once the widget has painted its first frame.
void onFirstPaint(QObject* widget, std::function<void()> then);

// Shows a bare window with one label and reports "frame" at its first paint.
int runBareWindow(int argc, char** argv);

// Runs this program again with the arguments, the home folder and its XDG folders
// set to `home`, offscreen; gives each reported value by its name, moments in
// milliseconds since the start, or nothing when the child failed.
QMap<QString, double> runChild(const QStringList& arguments, const QTemporaryDir& home, int timeoutMs = 60000);

} // namespace bench
