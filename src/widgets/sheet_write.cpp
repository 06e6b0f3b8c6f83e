#include "widgets/sheet_write.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "widgets/busy_button.h"
#include "widgets/transient_message.h"

#include <QDialog>
#include <QPointer>

namespace ravelin::ui {

namespace {

QCoro::Task<> settle(
    QPointer<QDialog> sheet, QPointer<BusyButton> busy, QCoro::Task<> write, QString failedText, QString action)
{
    QString failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!sheet) {
        if (!failure.isEmpty())
            platform::CrashLog::record(failure, QString(), action);
        co_return;
    }
    if (failure.isEmpty()) {
        sheet->accept();
        co_return;
    }
    if (busy)
        busy->setBusy(false);
    showTransientMessage(sheet, failedText + QStringLiteral(": ") + failure, MessageTone::Error);
}

} // namespace

void startSheetWrite(QDialog* sheet, BusyButton* busy, QCoro::Task<> write, QString failedText, QString action)
{
    const QString label = action;
    platform::startDetached(
        settle(QPointer<QDialog>(sheet), QPointer<BusyButton>(busy), std::move(write), std::move(failedText), std::move(action)),
        label);
}

} // namespace ravelin::ui
