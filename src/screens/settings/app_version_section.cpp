/*
 * Runs an update check on request and shows its result in a dialog. startCheck() locks the button
 * and awaits the update service in a detached coroutine; when that ends, setChecking() unlocks the
 * button and answer() picks the dialog from the service's state. The service itself holds the
 * result, so nothing about a check is stored in the section. Whichever dialog is opened,
 * answered() is emitted with it.
 */
#include "screens/settings/app_version_section.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "screens/settings/settings_controls.h"
#include "screens/settings/test_build_toggle.h"
#include "state/provider_container.h"
#include "update_checker/update_providers.h"
#include "widgets/dialog_title.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

// A dialog of this section with its title shown inside it; the caller adds the rest.
QVBoxLayout* answerDialog(QWidget* parent, const QString& objectName, const QString& title, QDialog*& dialog)
{
    // The caller gets two things: the column as return value and the dialog through the reference,
    // which it needs as parent for further widgets. The dialog is not shown yet; the caller opens
    // it when it is filled.
    dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    // Closing deletes the dialog, so the pointer sent with answered() is valid only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(ui::dialogTitle(title, dialog));
    return column;
}

} // namespace

AppVersionSection::AppVersionSection(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("appVersionSection"));
    auto* column = new QVBoxLayout(this);
    // The surrounding tab's layout already has margins; a second set would indent this section
    // against its neighbours.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(heading(QStringLiteral("App version"), this));
    column->addSpacing(4);
    column->addWidget(smallText(QStringLiteral("Check whether a newer version of Ravelin has been released. The app also "
                                               "checks automatically in the background."),
        this));
    column->addSpacing(12);
    check_ = filledButton(QStringLiteral("Check for updates"), QStringLiteral("system_update"), this);
    check_->setObjectName(QStringLiteral("checkForUpdates"));
    column->addWidget(check_, 0, Qt::AlignLeft);
    column->addSpacing(12);
    toggle_ = new TestBuildToggle(container_, 5, this);
    column->addWidget(toggle_);
    connect(check_, &QPushButton::clicked, this, &AppVersionSection::startCheck);
}

void AppVersionSection::setChecking(bool checking)
{
    // Disabling the button is what keeps a second check from being started here while one is
    // running.
    check_->setEnabled(!checking);
    check_->setText(checking ? QStringLiteral("Checking…") : QStringLiteral("Check for updates"));
    check_->setIcon(checking ? ui::materialIcon(QStringLiteral("autorenew"), palette().color(QPalette::ButtonText), 16)
                             : ui::materialIcon(QStringLiteral("system_update"), palette().color(QPalette::ButtonText), 18));
}

void AppVersionSection::startCheck()
{
    setChecking(true);
    const std::shared_ptr<UpdateService> service = container_.read(updateServiceProvider);
    // Drops the error of an earlier check before the new one starts, since answer() shows whatever
    // error the state holds.
    service->clearError();
    // The lambda captures nothing on purpose. Its closure is gone when startCheck() returns, while
    // the coroutine may still be suspended; parameters are copied into the coroutine's frame and
    // stay valid. The shared pointer keeps the service alive during the check, and the guarded one
    // tells whether the section still exists.
    auto run = [](QPointer<AppVersionSection> self, std::shared_ptr<UpdateService> updates) -> QCoro::Task<> {
        co_await updates->check();
        if (!self)
            co_return;
        self->setChecking(false);
        self->answer();
    };
    platform::startDetached(run(QPointer<AppVersionSection>(this), service), QStringLiteral("update-check"));
}

void AppVersionSection::answer()
{
    const UpdateState& state = container_.read(updateServiceProvider)->state();
    // A missing release is tested first, so without one the status is not consulted. If the
    // service gave no error text either, the general "could not reach" message is used. Any status
    // other than upToDate then counts as an available update.
    if (!state.latest) {
        showAnswer(kCouldNotCheck, state.error.value_or(kUnreachable));
        return;
    }
    if (state.status == UpdateStatus::upToDate) {
        showAnswer(kUpToDate, kUpToDateText);
        return;
    }
    QDialog* dialog = nullptr;
    QVBoxLayout* column = answerDialog(this, QStringLiteral("updateAvailableDialog"), kAvailable, dialog);
    // Where the app cannot install the update itself, the text must not send the user to the
    // "Update" bar.
    column->addWidget(bodyText(state.canInstall
            ? QStringLiteral("A newer version of Ravelin is available. Tap the blue \"Update\" bar at the top of the "
                             "screen to download and install it.")
            : QStringLiteral("A newer version of Ravelin is available. This computer cannot check an installer's "
                             "signature, so install it by hand."),
        dialog));
    // Notes made only of white space become empty here, and the "What's new" heading is left out
    // with them.
    const QString notes = state.latest->releaseNotes.trimmed();
    if (!notes.isEmpty()) {
        column->addSpacing(12);
        auto* whatsNew = bodyText(QStringLiteral("What's new"), dialog);
        whatsNew->setObjectName(QStringLiteral("whatsNew"));
        QFont f = whatsNew->font();
        f.setBold(true);
        whatsNew->setFont(f);
        column->addWidget(whatsNew);
        column->addSpacing(4);
        auto* scroll = new QScrollArea(dialog);
        // Lets the label take the scroll area's width, so it need not be scrolled sideways; the
        // height limit below makes long notes scroll instead of stretching the dialog past its OK
        // button.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(220);
        auto* body = smallText(notes, scroll);
        body->setObjectName(QStringLiteral("releaseNotes"));
        scroll->setWidget(body);
        column->addWidget(scroll);
    }
    auto* ok = filledButton(QStringLiteral("OK"), QString(), dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(ok, 0, Qt::AlignRight);
    dialog->open();
    emit answered(dialog);
}

QDialog* AppVersionSection::showAnswer(const QString& title, const QString& message)
{
    QDialog* dialog = nullptr;
    QVBoxLayout* column = answerDialog(this, QStringLiteral("updateAnswerDialog"), title, dialog);
    column->addWidget(bodyText(message, dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    column->addWidget(buttons);
    dialog->open();
    // Emitted after open(), as in answer(), so a receiver gets a dialog that is already showing.
    emit answered(dialog);
    return dialog;
}

} // namespace ravelin::settings
