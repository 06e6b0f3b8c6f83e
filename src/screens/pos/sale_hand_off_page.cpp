/*
 * Shows what a sale would come to and leads back to the till; no payment is taken here. The
 * constructor builds everything from the optional arguments: with them a breakdown and a notice,
 * without them only a line saying there is no sale.
 */
#include "screens/pos/sale_hand_off_page.h"

#include "navigation/router.h"
#include "utils/till_money.h"
#include "widgets/dialog_title.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

// Plain text keeps Qt from reading markup in values such as a customer's name or a reduction
// label.
QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

SaleHandOffPage::SaleHandOffPage(
    const QString& title, std::optional<PosPaymentArgs> args, navigation::Router& router, QWidget* parent)
    : QWidget(parent), args_(std::move(args))
{
    setObjectName(QStringLiteral("saleHandOffPage"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    auto* card = new QWidget(this);
    card->setMaximumWidth(420);
    auto* column = new QVBoxLayout(card);
    column->addWidget(ui::dialogTitle(title, card));
    // Reads args_, as the parameter was moved from in the initialiser list.
    if (args_) {
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Subtotal"), plain(till_money::pounds(args_->subtotalPence), card));
        if (args_->reductionPence > 0)
            form->addRow(plain(args_->reductionLabel.value_or(QStringLiteral("Reduction")), card),
                plain(till_money::takenOff(till_money::pounds(args_->reductionPence)), card));
        if (args_->tipPence > 0)
            form->addRow(QStringLiteral("Tip"), plain(till_money::pounds(args_->tipPence), card));
        // Last digits 1234 give "Gift card ••1234"; without them the label is just "Gift card".
        if (args_->giftCardPence > 0)
            form->addRow(plain(QStringLiteral("Gift card") + (args_->giftCardLast4 ? " ••" + *args_->giftCardLast4 : QString()), card),
                plain(till_money::takenOff(till_money::pounds(args_->giftCardPence)), card));
        // The amount comes from the arguments' own calculation, not from adding up the rows shown.
        form->addRow(QStringLiteral("To pay"), plain(till_money::pounds(args_->amountToChargePence()), card));
        if (args_->giftCardSalePence > 0)
            form->addRow(QStringLiteral("Gift cards sold"), plain(till_money::pounds(args_->giftCardSalePence), card));
        if (args_->customerName)
            form->addRow(QStringLiteral("Customer"), plain(*args_->customerName, card));
        column->addLayout(form);
    }
    column->addWidget(plain(args_ ? QStringLiteral("Taking payment is not available on this till yet.")
                                  : QStringLiteral("There is no sale to pay for."),
        card));
    back_ = new QPushButton(QStringLiteral("Back to till"), card);
    column->addWidget(back_, 0, Qt::AlignRight);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();
    // The button holds the router weakly, so a click after the router has gone does nothing.
    QPointer<navigation::Router> to(&router);
    connect(back_, &QPushButton::clicked, this, [to] {
        if (to)
            to->go(QStringLiteral("/"));
    });
}

} // namespace ravelin::pos
