/*
 * Stands between the main window and its close and minimise requests. Either one leads to a single
 * dialog, and the action is carried out only from that dialog's answer. Two flags hold the state:
 * one while a question is open, one while the guard's own minimising is awaited.
 */
#include "app/exit_guard.h"

#include "app/exit_confirm_dialog.h"
#include "app/main_window.h"
#include "platform/crash_log.h"
#include "state/provider_container.h"

namespace ravelin::app {

ExitGuard::ExitGuard(MainWindow& window, state::ProviderContainer& container, std::function<QWidget*()> currentPage)
    : QObject(&window), window_(&window), container_(container), currentPage_(std::move(currentPage))
{
    window.setCloseGuard([this](MainWindow&) { onCloseRequested(); });
    connect(&window, &MainWindow::minimised, this, &ExitGuard::onMinimised);
}

void ExitGuard::onCloseRequested()
{
    if (prompting_)
        return;
    if (!currentPage_()) {
        window_->closeConfirmed();
        return;
    }
    ask(ExitAction::Close, [this](bool yes) {
        if (yes && window_)
            window_->closeConfirmed();
    });
}

void ExitGuard::onMinimised()
{
    // The guard's own showMinimized comes back through this signal; the flag lets that one pass
    // and is used up by it.
    if (minimisingItself_) {
        minimisingItself_ = false;
        return;
    }
    if (prompting_ || !currentPage_())
        return;
    // Already minimised by now, so the window is brought back first for the question to be seen
    // over it.
    window_->showNormal();
    if (!currentPage_())
        return;
    ask(ExitAction::Minimise, [this](bool yes) {
        if (yes && window_) {
            minimisingItself_ = true;
            window_->showMinimized();
        }
    });
}

void ExitGuard::ask(ExitAction action, std::function<void(bool)> answer)
{
    prompting_ = true;
    StripeTerminalState reader;
    try {
        reader = container_.read(stripeTerminalProvider);
    } catch (...) {
        // Without the reader's state the plain question is asked.
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("exit-reader-state"));
    }
    auto* dialog = new ExitConfirmDialog(action, reader, currentPage_());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, answer = std::move(answer)](int result) {
        // Cleared before the answer runs, so whatever the answer sets off finds no question open.
        prompting_ = false;
        answer(result == QDialog::Accepted);
    });
    dialog->open();
}

} // namespace ravelin::app
