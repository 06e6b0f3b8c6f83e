/*
 * Turns the end of a dialog into a future a coroutine can await, completed by whichever of the
 * finished and destroyed signals comes first.
 */
#include "widgets/dialog_wait.h"

#include <QDialog>
#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace ravelin::ui {

QCoro::Task<> awaitDialog(QPointer<QDialog> dialog)
{
    if (!dialog)
        co_return;
    auto closed = std::make_shared<QPromise<void>>();
    closed->start();
    QFuture<void> done = closed->future();
    // Both signals can arrive, finished on closing and destroyed later, so the second call must
    // leave the completed promise alone.
    const auto finish = [closed] {
        if (!closed->future().isFinished())
            closed->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, finish);
    QObject::connect(dialog, &QObject::destroyed, finish);
    dialog->open();
    co_await done;
}

} // namespace ravelin::ui
