#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

class QNetworkReply;

namespace ravelin::platform {

// Resumes once the reply has finished (true) or `limit` has passed (false); the reply
// must outlive the wait. The wait's
// state is shared with the connection and the timer rather than living in the waiting
// frame, so a `finished` that is emitted twice, or delivered after the wait is over or
// its coroutine destroyed, finds the state and does nothing.
QCoro::Task<bool> finishedWithin(QNetworkReply* reply, std::chrono::milliseconds limit);

} // namespace ravelin::platform
