/*
 * Turns a dialog's closing into an awaitable result by finishing a promise when the dialog is
 * destroyed.
 */
#include "widgets/await_dialog.h"

#include <QDialog>
#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace ravelin::ui {

QCoro::Task<int> awaitDialog(QDialog* dialog)
{
    auto result = std::make_shared<int>(QDialog::Rejected);
    auto gone = std::make_shared<QPromise<void>>();
    gone->start();
    QFuture<void> done = gone->future();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, [result](int code) { *result = code; });
    // The finished signal comes before the deletion on close, so the code is stored by the time
    // the wait ends.
    QObject::connect(dialog, &QObject::destroyed, [gone] { gone->finish(); });
    dialog->open();
    dialog->activateWindow();
    co_await done;
    co_return *result;
}

} // namespace ravelin::ui
