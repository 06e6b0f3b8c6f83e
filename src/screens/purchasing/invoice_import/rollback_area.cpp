/*
 * Offers to undo a committed import and reports how that goes. A click starts
 * confirmAndRollback(), which asks for confirmation and then awaits the session's rollback. The
 * widget keeps no progress of its own: the session's changed signal runs refresh(), which picks
 * between the offer, the running row and the finished text from the session's state.
 */
#include "screens/purchasing/invoice_import/rollback_area.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/purchasing/invoice_import_rollback.h"
#include "providers/purchasing/invoice_import_session.h"
#include "widgets/await_dialog.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

const QString kRollbackErrorColour = QStringLiteral("#C62828");

} // namespace

// Builds all three views at once; refresh() later only shows, hides and fills them. The
// confirmation goes through confirm_, which starts as askRollBack.
RollbackArea::RollbackArea(InvoiceImportSession& session, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , confirm_(askRollBack)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    offer_ = new QWidget(this);
    auto* offer = new QVBoxLayout(offer_);
    offer->setContentsMargins(0, 0, 0, 0);
    offer->addWidget(ui::plainLabel(QStringLiteral("Roll back this import"), offer_));
    note_ = ui::plainLabel(QString(), offer_);
    note_->setObjectName(QStringLiteral("rollbackNote"));
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: palette(mid);"));
    offer->addWidget(note_);
    button_ = new QPushButton(ui::materialIcon(QStringLiteral("undo"), QColor(kRollbackErrorColour), 18),
        QStringLiteral("Roll Back This Import"), offer_);
    button_->setObjectName(QStringLiteral("rollbackButton"));
    button_->setStyleSheet(QStringLiteral("color: %1;").arg(kRollbackErrorColour));
    // A click handler can't await, so the coroutine is started detached under a name of its own.
    connect(button_, &QPushButton::clicked, this,
        [this] { platform::startDetached(confirmAndRollback(), QStringLiteral("invoice-rollback")); });
    auto* row = new QHBoxLayout;
    row->addWidget(button_);
    row->addStretch();
    offer->addLayout(row);
    // Placed inside offer_, so a failure appears beside the button for another try and disappears
    // whenever the offer is hidden.
    error_ = ui::plainLabel(QString(), offer_);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1; font-size: small;").arg(kRollbackErrorColour));
    offer->addWidget(error_);
    column->addWidget(offer_);

    running_ = new QWidget(this);
    auto* running = new QHBoxLayout(running_);
    running->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ui::ProgressRing(16, palette().color(QPalette::Highlight), running_);
    running->addWidget(spinner_);
    status_ = ui::plainLabel(QString(), running_);
    status_->setWordWrap(true);
    running->addWidget(status_, 1);
    column->addWidget(running_);

    done_ = ui::plainLabel(QStringLiteral("Import rolled back."), this);
    done_->setStyleSheet(QStringLiteral("color: palette(link-visited);"));
    column->addWidget(done_);
    kept_ = ui::plainLabel(QString(), this);
    kept_->setWordWrap(true);
    column->addWidget(kept_);
    connect(&session_, &InvoiceImportSession::changed, this, &RollbackArea::refresh);
    // The first fill, since changed may not fire until something happens in the session.
    refresh();
}

// Works from the state alone, so it can run at any time and any number of times. With neither flag
// set the offer shows; rollingBack brings up the running row and rolledBack the finished text.
void RollbackArea::refresh()
{
    const InvoiceImportState& s = session_.state();
    offer_->setVisible(!s.rolledBack && !s.rollingBack);
    const QString note = s.commitRecord ? InvoiceImportRollback::rollbackNote(*s.commitRecord) : QString();
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    running_->setVisible(s.rollingBack);
    done_->setVisible(s.rolledBack);
    // The list of things left in place appears only after a finished rollback that has some. Its
    // text is set regardless, which does no harm while it is hidden.
    kept_->setVisible(s.rolledBack && !s.rollbackKept.isEmpty());
    kept_->setText(QStringLiteral("Left as they are:\n") + s.rollbackKept.join(QLatin1Char('\n')));
    const QString status = s.rollbackStatus.value_or(QString());
    status_->setText(status.isEmpty() ? QStringLiteral("Rolling back\u2026") : status);
    // Failure is recognised by the start of the status text, so these words must match what the
    // session writes. While a rollback runs, the status goes to the running row alone, and an
    // earlier error is not shown.
    const bool failed = !s.rollingBack && status.startsWith(QLatin1String("Rollback error"));
    error_->setVisible(failed);
    error_->setText(failed ? status : QString());
}

QCoro::Task<> RollbackArea::confirmAndRollback()
{
    // The widget may be destroyed while the question is open. The guard is taken before the wait
    // so that this can be noticed afterwards.
    const QPointer self(this);
    const InvoiceImportState& s = session_.state();
    // Without a commit record there is nothing to undo, and a rollback already running or finished
    // must not start again.
    if (!s.commitRecord || s.rollingBack || s.rolledBack)
        co_return;
    // Taken from the state before the wait; s is not used after it.
    const QStringList lines = InvoiceImportRollback::confirmationLines(*s.commitRecord);
    const bool yes = co_await confirm_(this, lines);
    // self is tested first because session_ is reached through this widget. If the widget is gone,
    // the answer is dropped, even a yes.
    if (!self || !yes)
        co_return;
    // Nothing of the widget is touched after this wait; the outcome reaches the screen through
    // changed and refresh().
    co_await session_.rollBack();
}

// Builds the question, waits without blocking the event loop and gives true only for the Roll Back
// button. Cancel and Escape both reject, so they give false.
QCoro::Task<bool> askRollBack(QWidget* parent, QStringList lines)
{
    auto* dialog = new QDialog(parent);
    // The dialog frees itself on closing, so the outcome is taken from the awaited result and the
    // pointer is not used after the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Roll Back Import?"));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(ui::plainLabel(QStringLiteral("This will permanently reverse:"), dialog));
    for (const QString& line : lines)
        column->addWidget(ui::plainLabel(line, dialog));
    QLabel* warning = ui::plainLabel(QStringLiteral("This cannot be undone."), dialog);
    warning->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(kRollbackErrorColour));
    column->addWidget(warning);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* roll = buttons->addButton(QStringLiteral("Roll Back"), QDialogButtonBox::AcceptRole);
    roll->setObjectName(QStringLiteral("confirmRollback"));
    roll->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(kRollbackErrorColour));
    // The box only reports which role was pressed; without these two connections the buttons would
    // not close the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    const int result = co_await ui::awaitDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace ravelin::purchasing
