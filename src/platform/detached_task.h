#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::platform {

// Starts a coroutine that nobody awaits. An exception that escapes it would otherwise
// stay inside the task unseen; here it is written to the crash log under the source.
void startDetached(QCoro::Task<> task, QString source);

} // namespace ravelin::platform
