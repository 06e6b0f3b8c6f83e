/*
 * Lets the cashier choose how much of a sale to pay with points, working in pence and converting
 * to points through loyalty_rules. The constructor fixes the maximum, showUses() previews the cost
 * at each edit, and submit() checks the amount and stores the result in redemption_ before the
 * dialog is accepted. Without a point value only an explanation is built.
 */
#include "screens/pos/redeem_points_dialog.h"

#include "models/pos/loyalty_rules.h"
#include "utils/pence.h"
#include "utils/money_text.h"
#include "utils/pos/typed_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace ravelin::pos {

RedeemPointsDialog::RedeemPointsDialog(
    qint64 pointsBalance, double pointValue, qint64 payablePence, qint64 currentPence, QWidget* parent)
    : TillFormDialog(QStringLiteral("redeemPointsDialog"), QStringLiteral("Redeem points"), parent)
    , balancePoints_(pointsBalance)
    , pointValue_(pointValue)
{
    setMinimumWidth(360);
    QVBoxLayout* column = this->column();

    if (pointValue <= 0) {
        explanation_ = new QLabel(QStringLiteral("This customer has ") + QString::number(pointsBalance)
                + QStringLiteral(" points, but no point value is set. Set a loyalty point value in Settings → "
                                 "Accounting & Tax to redeem points."),
            this);
        explanation_->setTextFormat(Qt::PlainText);
        explanation_->setWordWrap(true);
        column->addWidget(explanation_);
        // This early return leaves amount_, redeem_, remove_ and the two lines null and maximum_
        // at 0, which is why submit() tests amount_ first.
        addButtons(nullptr, QStringLiteral("Close"), false, {});
        return;
    }

    maximum_ = loyalty_rules::redeemablePence(pointsBalance, pointValue, payablePence);
    // The worth is for the whole balance, not limited to this sale: 500 points at 0.01 are worth
    // £5.00 even if less can be redeemed.
    balance_ = new QLabel(QStringLiteral("Balance: ") + QString::number(pointsBalance) + QStringLiteral(" points (worth ")
            + money::pounds(pence::fromPounds(static_cast<double>(pointsBalance) * pointValue))
            + QStringLiteral(")"),
        this);
    balance_->setTextFormat(Qt::PlainText);
    column->addWidget(balance_);
    auto* field = new AffixedField(QStringLiteral("Amount to redeem"), QStringLiteral("£"), this);
    amount_ = field->edit();
    applyAmountRule(amount_);
    column->addWidget(field);
    redeem_ = dialogButton(QStringLiteral("Redeem"), this);
    column->addWidget(amountFieldMessage(amount_, redeem_, this));
    uses_ = new QLabel(this);
    uses_->setObjectName(QStringLiteral("pointsUses"));
    uses_->setTextFormat(Qt::PlainText);
    column->addWidget(uses_);
    addErrorLine();
    remove_ = dialogButton(QStringLiteral("Remove"), this, true);
    remove_->setVisible(currentPence > 0);
    addButtons(remove_, QStringLiteral("Cancel"), true, {redeem_});

    // An earlier redemption is offered again, otherwise the maximum: 250 pence gives 2.50. The
    // text is set before textChanged is connected, so showUses() is called by hand.
    amount_->setText(money::decimals(currentPence >= 1 ? currentPence : maximum_));
    showUses();
    connect(amount_, &QLineEdit::textChanged, this, [this] {
        setError(QString());
        showUses();
    });
    connect(amount_, &QLineEdit::returnPressed, this, &RedeemPointsDialog::submit);
    connect(redeem_, &QPushButton::clicked, this, &RedeemPointsDialog::submit);
    connect(remove_, &QPushButton::clicked, this, [this] {
        redemption_ = PointsRedemption{.clear = true};
        accept();
    });
    amount_->setFocus();
}

void RedeemPointsDialog::showUses()
{
    // The preview takes unreadable text as 0 and limits the rest: with a maximum of 500 pence,
    // typing 9.00 shows the points for 5.00, while submit() refuses that amount.
    const qint64 typed = pence::clamp(typed_money::read(amount_->text()).pence.value_or(0), 0, maximum_);
    uses_->setText(QStringLiteral("Uses ") + QString::number(loyalty_rules::pointsToRedeem(typed, balancePoints_, pointValue_))
        + QStringLiteral(" of ") + QString::number(balancePoints_) + QStringLiteral(" points  ·  max ")
        + money::pounds(maximum_));
}

void RedeemPointsDialog::submit()
{
    if (!amount_)
        return;
    const typed_money::Reading amount = typed_money::read(amount_->text());
    if (amount.isRefused())
        return;
    if (!amount.pence) {
        setError(QStringLiteral("Enter a valid amount."));
        return;
    }
    const qint64 pence = *amount.pence;
    if (pence > maximum_) {
        setError(QStringLiteral("Maximum is ") + money::pounds(maximum_) + QStringLiteral("."));
        return;
    }
    // Points are worked out by the same call as in the preview, so both agree. Cancelling leaves
    // redemption_ empty.
    redemption_ = PointsRedemption{.clear = false, .pence = pence, .points = loyalty_rules::pointsToRedeem(pence, balancePoints_, pointValue_)};
    accept();
}

} // namespace ravelin::pos
