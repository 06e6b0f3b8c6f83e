#include "services/lost_answer_reads.h"

#include <qcoro/qcorotimer.h>

#include <QTimer>

#include <algorithm>

namespace ravelin {

QCoro::Task<bool> readAfterLostAnswer(LostAnswerPauses pauses, std::optional<QDateTime> since, QDateTime now,
    std::function<QCoro::Task<bool>()> read)
{
    using std::chrono::milliseconds;
    if (pauses.beforeEachRead.empty())
        pauses.beforeEachRead.push_back(milliseconds(0));
    // Time already past since the outcome became unknown (a step left unknown by an
    // earlier run of the program may be long past every pause).
    milliseconds elapsed(since && since->isValid() && now.isValid() ? std::max<qint64>(0, since->msecsTo(now)) : 0);
    milliseconds due(0);
    const std::size_t reads = pauses.beforeEachRead.size();
    for (std::size_t i = 0; i < reads; ++i) {
        due += pauses.beforeEachRead[i];
        // A read whose time is long past adds nothing to the one after it.
        if (due <= elapsed && i + 1 < reads)
            continue;
        if (due > elapsed) {
            QTimer pause;
            pause.setSingleShot(true);
            // Never early: the store is given at least its pause.
            pause.setTimerType(Qt::PreciseTimer);
            pause.start(due - elapsed);
            co_await pause;
            elapsed = due;
        }
        auto asked = read();
        if (co_await asked)
            co_return true;
    }
    co_return false;
}

} // namespace ravelin
