#include "widgets/sheet_write.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/background_failures.h"
#include "state/provider_container.h"
#include "widgets/container_of.h"
#include "widgets/busy_button.h"
#include "widgets/transient_message.h"

#include <QDialog>
#include <QPointer>

namespace ravelin::ui {

namespace {

QCoro::Task<> settle(QPointer<QDialog> sheet, QPointer<BusyButton> busy, QPointer<BackgroundFailuresNotifier> failures,
    QCoro::Task<> write, QString failedText, QString action)
{
    QString failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!sheet) {
        if (!failure.isEmpty()) {
            platform::CrashLog::record(failure, QString(), action);
            if (failures)
                failures->report(failedText + QStringLiteral(": ") + failure);
        }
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
    state::ProviderContainer* container = containerOf(sheet);
    QPointer<BackgroundFailuresNotifier> failures = container ? &container->notifier(backgroundFailuresProvider) : nullptr;
    platform::startDetached(settle(QPointer<QDialog>(sheet), QPointer<BusyButton>(busy), failures, std::move(write),
                                std::move(failedText), std::move(action)),
        label);
}

} // namespace ravelin::ui
