/*
 * Shows one line of text about an unfinished operation beside two buttons, and turns their presses
 * into signals; carrying on with the operation or dropping it is left to whoever connects to them.
 */
#include "screens/finance/stock/unfinished_banner.h"

#include "widgets/confirm_action.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ravelin::finance_stock {

UnfinishedBanner::UnfinishedBanner(const QString& giveUpTitle, const QString& giveUpText, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    text_ = ui::plainLabel(QString(), this);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    auto* finish = new QPushButton(QStringLiteral("Finish"), this);
    connect(finish, &QPushButton::clicked, this, &UnfinishedBanner::finishPressed);
    row->addWidget(finish);
    auto* giveUp = new QPushButton(QStringLiteral("Give up…"), this);
    connect(giveUp, &QPushButton::clicked, this, [this, giveUpTitle, giveUpText] {
        ui::confirmAction(this, giveUpTitle, giveUpText, QStringLiteral("Give up"), [this] { emit giveUpConfirmed(); });
    });
    row->addWidget(giveUp);
    hide();
}

void UnfinishedBanner::showOpen(const QList<OperationEntry>& open)
{
    setVisible(!open.isEmpty());
    if (!open.isEmpty()) {
        // The two-argument arg() fills both places in one pass, so a label that itself holds "%2"
        // stays as it is. An entry without a problem reads "… did not finish: it was stopped".
        text_->setText(QStringLiteral("%1 did not finish: %2")
                           .arg(open.front().label, open.front().problem.value_or(QStringLiteral("it was stopped"))));
    }
}

} // namespace ravelin::finance_stock
