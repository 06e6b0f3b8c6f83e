/*
 * Shows how many transactions lack a category and runs the owner's re-apply action on a click. The
 * click handler starts run as a detached task; run marks the button busy, awaits the action, then
 * restores the button and shows either the outcome or the failure. The count is not changed by
 * run: the owner passes a new one to setCount.
 */
#include "screens/finance/bank/uncategorised_banner.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/background_failures.h"
#include "widgets/busy_button.h"
#include "widgets/container_of.h"
#include "widgets/icon_beside.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace ravelin::payables {

namespace {
// Singular for exactly 1: 0 gives "0 transactions", 1 gives "1 transaction".
QString transactions(int count) { return QString::number(count) + (count == 1 ? QStringLiteral(" transaction") : QStringLiteral(" transactions")); }
} // namespace

UncategorisedBanner::UncategorisedBanner(int count, Reapply reapply, QWidget* parent) : QFrame(parent), action_(std::move(reapply))
{
    setObjectName(QStringLiteral("uncategorisedBanner"));
    // The background rule names the frame by its object name, so it does not spread to child
    // widgets; the two names must stay equal.
    setStyleSheet(QStringLiteral("#uncategorisedBanner { background: #fff3cd; border-radius: 8px; } QLabel { color: #8a5a00; }"));
    auto* row = new QHBoxLayout(this);
    text_ = new QLabel(this);
    row->addWidget(ui::iconBeside(QStringLiteral("local_offer"), text_, this), 1);
    reapply_ = new ui::BusyButton(QStringLiteral("Re-apply Rules"), this);
    reapply_->setAutoDefault(false);
    reapply_->setIcon(ui::materialIcon(QStringLiteral("auto_fix_high"), QColor(0x8a, 0x5a, 0x00), 18));
    row->addWidget(reapply_);
    connect(reapply_, &QPushButton::clicked, this, [this] {
        // run sets the busy state before its first suspension, so a second click during the action
        // starts nothing.
        if (!reapply_->isBusy())
            platform::startDetached(run(), QStringLiteral("re-apply rules"));
    });
    setCount(count);
}

void UncategorisedBanner::setCount(int count)
{
    text_->setText(transactions(count) + QStringLiteral(" uncategorised \u2014 tap a row to categorise"));
}

QString UncategorisedBanner::outcomeText(int categorised)
{
    if (categorised == 0)
        return QStringLiteral("No matches found \u2014 use the auto-assign option when categorising a transaction to create rules");
    return transactions(categorised) + QStringLiteral(" categorised");
}

QCoro::Task<> UncategorisedBanner::run()
{
    // The banner may be destroyed while the action runs. After the await, members are touched only
    // once self is known to be alive.
    QPointer self(this);
    reapply_->setBusy(true);
    reapply_->setLabel(QStringLiteral("Applying\u2026"));
    int categorised = 0;
    try {
        categorised = co_await action_();
    } catch (...) {
        if (!self)
            throw;
        self->reapply_->setBusy(false);
        self->reapply_->setLabel(QStringLiteral("Re-apply Rules"));
        // The failure is reported from inside the handler, where the exception is still the
        // current one. With no container to report to, it is rethrown to the detached task, as it
        // is when the banner has gone.
        if (state::ProviderContainer* container = ui::containerOf(self))
            reportCurrentFailure(*container, QStringLiteral("Re-apply failed"), QStringLiteral("re-apply rules"));
        else
            throw;
        co_return;
    }
    if (!self)
        co_return;
    self->reapply_->setBusy(false);
    self->reapply_->setLabel(QStringLiteral("Re-apply Rules"));
    ui::showTransientMessage(self, outcomeText(categorised), ui::MessageTone::Normal);
}

} // namespace ravelin::payables
