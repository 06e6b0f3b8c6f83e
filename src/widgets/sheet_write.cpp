/*
 * Awaits a write, then closes the sheet or reports the failure. The sheet, its button and the
 * failure notifier may each be gone when the write ends, so they are held by guarded pointers and
 * tested afterwards. The notifier is looked up at the start, while there is still a sheet to find
 * its container from.
 */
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
    QCoro::Task<> write, QString failedText, QString action, SheetFailure ownFailure)
{
    QString failure;
    std::exception_ptr thrown;
    try {
        co_await std::move(write);
    } catch (...) {
        thrown = std::current_exception();
        failure = errorMessage(thrown);
    }
    // Null means the sheet was destroyed during the write. A success then needs nothing more.
    if (!sheet) {
        if (thrown) {
            platform::CrashLog::record(failure, QString(), action);
            if (failures)
                failures->report(failedText + QStringLiteral(": ") + failure);
        }
        co_return;
    }
    if (!thrown) {
        sheet->accept();
        co_return;
    }
    // Released before ownFailure runs, so the button is usable again whichever way the failure is
    // shown.
    if (busy)
        busy->setBusy(false);
    if (ownFailure && ownFailure(thrown))
        co_return;
    showTransientMessage(sheet, failedText + QStringLiteral(": ") + failure, MessageTone::Error);
}

} // namespace

void startSheetWrite(
    QDialog* sheet, BusyButton* busy, QCoro::Task<> write, QString failedText, QString action, SheetFailure ownFailure)
{
    // Copied because action is moved from in the call below, where argument order is unspecified
    // and a later read could find it empty.
    const QString label = action;
    state::ProviderContainer* container = containerOf(sheet);
    QPointer<BackgroundFailuresNotifier> failures = container ? &container->notifier(backgroundFailuresProvider) : nullptr;
    platform::startDetached(settle(QPointer<QDialog>(sheet), QPointer<BusyButton>(busy), failures, std::move(write),
                                std::move(failedText), std::move(action), std::move(ownFailure)),
        label);
}

} // namespace ravelin::ui
