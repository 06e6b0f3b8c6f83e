#include "screens/pos/redeem_points_dialog.h"

#include "utils/pence.h"
#include "utils/till_money.h"
#include "utils/pos/typed_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::pos {

namespace {

// Quotients of decimal fractions land a hair off the whole number they stand for;
// within a millionth of a point counts as that number.
constexpr double kSlack = 1e-6;

} // namespace

qint64 RedeemPointsDialog::maximumPence(qint64 pointsBalance, double pointValue, qint64 payablePence)
{
    const qint64 worth = flooredPence(static_cast<double>(pointsBalance) * pointValue);
    return std::max<qint64>(0, std::min(payablePence, worth));
}

qint64 RedeemPointsDialog::pointsFor(qint64 pence, qint64 pointsBalance, double pointValue)
{
    if (pence <= 0 || pointValue <= 0)
        return 0;
    // Rounded up, and never nothing: a point worth more than the pence still costs one.
    const double needed = std::ceil(static_cast<double>(pence) / (pointValue * 100) - kSlack);
    return std::min(pointsBalance, std::max<qint64>(1, pence::rounded(needed)));
}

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
        addButtons(nullptr, QStringLiteral("Close"), false, {});
        return;
    }

    maximum_ = maximumPence(pointsBalance, pointValue, payablePence);
    balance_ = new QLabel(QStringLiteral("Balance: ") + QString::number(pointsBalance) + QStringLiteral(" points (worth ")
            + till_money::pounds(pence::fromPounds(static_cast<double>(pointsBalance) * pointValue))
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

    amount_->setText(till_money::decimals(currentPence >= 1 ? currentPence : maximum_));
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
    const qint64 typed = pence::clamp(typed_money::read(amount_->text()).pence.value_or(0), 0, maximum_);
    uses_->setText(QStringLiteral("Uses ") + QString::number(pointsFor(typed, balancePoints_, pointValue_))
        + QStringLiteral(" of ") + QString::number(balancePoints_) + QStringLiteral(" points  ·  max ")
        + till_money::pounds(maximum_));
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
        setError(QStringLiteral("Maximum is ") + till_money::pounds(maximum_) + QStringLiteral("."));
        return;
    }
    redemption_ = PointsRedemption{.clear = false, .pence = pence, .points = pointsFor(pence, balancePoints_, pointValue_)};
    accept();
}

} // namespace ravelin::pos
