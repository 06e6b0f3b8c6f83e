/*
 * Collects a discount in pounds or percent and leaves the result in choice_, to be read after the
 * dialog is accepted. Both units share one amount field and one reading of its text; percentMode_
 * alone decides what the number means. The constructor fills the fields from the values passed in
 * and only then connects the signals. Enter and Apply go through submit, which checks the amount
 * before accepting, while Remove accepts directly.
 */
#include "screens/pos/discount_dialog.h"

#include "utils/money_text.h"
#include "utils/pos/typed_money.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

QToolButton* modeButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setCheckable(true);
    button->setMinimumWidth(36);
    return button;
}

} // namespace

DiscountDialog::DiscountDialog(bool hasDiscount, qint64 fixedPence, double percent, const QString& label, QWidget* parent)
    : TillFormDialog(QStringLiteral("discountDialog"), QStringLiteral("Add discount"), parent)
{
    setMinimumWidth(360);
    QVBoxLayout* column = this->column();

    auto* amountRow = new QHBoxLayout;
    amount_ = new AffixedField(QStringLiteral("Discount"), QStringLiteral("£"), this);
    amount_->suffix()->setText(QStringLiteral("%"));
    applyAmountRule(amount_->edit());
    auto* amountColumn = new QVBoxLayout;
    amountColumn->addWidget(amount_);
    amountRow->addLayout(amountColumn, 1);
    pounds_ = modeButton(QStringLiteral("£"), this);
    percent_ = modeButton(QStringLiteral("%"), this);
    // The exclusive group keeps a clicked button checked when it is clicked again, so one unit
    // stays selected.
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    modes->addButton(pounds_);
    modes->addButton(percent_);
    amountRow->addWidget(pounds_, 0, Qt::AlignBottom);
    amountRow->addWidget(percent_, 0, Qt::AlignBottom);
    column->addLayout(amountRow);

    auto* reasonCaption = new QLabel(QStringLiteral("Reason (optional)"), this);
    reasonCaption->setTextFormat(Qt::PlainText);
    column->addWidget(reasonCaption);
    reason_ = new QLineEdit(this);
    reason_->setPlaceholderText(QStringLiteral("e.g. Staff discount"));
    reasonCaption->setBuddy(reason_);
    column->addWidget(reason_);
    apply_ = dialogButton(QStringLiteral("Apply"), this);
    // The message needs the Apply button, so it is made only now; it still lands under the amount
    // field because amountColumn is already in the row.
    amountColumn->addWidget(amountFieldMessage(amount_->edit(), apply_, this));
    addErrorLine();
    remove_ = dialogButton(QStringLiteral("Remove"), this, true);
    remove_->setVisible(hasDiscount);
    addButtons(remove_, QStringLiteral("Cancel"), true, {apply_});

    // A percentage above zero wins over a fixed amount if both are passed. With neither, the
    // dialog opens in pounds with an empty field.
    if (percent > 0) {
        setPercentMode(true);
        amount_->edit()->setText(money::plainNumber(percent));
    } else {
        setPercentMode(false);
        if (fixedPence > 0)
            amount_->edit()->setText(money::decimals(fixedPence));
    }
    reason_->setText(label);

    // The clicked signal comes from a press, not from setChecked, so setPercentMode can set both
    // buttons without calling itself again.
    connect(pounds_, &QToolButton::clicked, this, [this] { setPercentMode(false); });
    connect(percent_, &QToolButton::clicked, this, [this] { setPercentMode(true); });
    connect(amount_->edit(), &QLineEdit::textEdited, this, [this] { setError(QString()); });
    connect(amount_->edit(), &QLineEdit::returnPressed, this, &DiscountDialog::submit);
    connect(reason_, &QLineEdit::returnPressed, this, &DiscountDialog::submit);
    connect(apply_, &QPushButton::clicked, this, &DiscountDialog::submit);
    connect(remove_, &QPushButton::clicked, this, [this] {
        // Removal does not read the amount, so unfinished text in the field cannot block it. The
        // choice is set before accept so that whoever handles the acceptance finds it.
        choice_ = DiscountChoice{.clear = true};
        accept();
    });
    amount_->edit()->setFocus();
}

QLineEdit* DiscountDialog::amountField() const { return amount_->edit(); }

QLineEdit* DiscountDialog::reasonField() const { return reason_; }

// Switching units keeps the typed text: "15" goes from £15 to 15% without conversion.
void DiscountDialog::setPercentMode(bool on)
{
    percentMode_ = on;
    pounds_->setChecked(!on);
    percent_->setChecked(on);
    amount_->prefix()->setVisible(!on);
    amount_->suffix()->setVisible(on);
}

void DiscountDialog::submit()
{
    // In percent the reading's hundredths are hundredths of a percent.
    const typed_money::Reading amount = typed_money::read(amount_->edit()->text());
    if (amount.isRefused())
        return;
    // A reading without a value, or one of zero or less, is turned away here, so an accepted
    // discount is above zero.
    if (!amount.pence || *amount.pence <= 0) {
        setError(QStringLiteral("Enter an amount greater than zero."));
        return;
    }
    // The limit is 100.00 in hundredths: 10000 passes and 10001 is turned away. Pounds have no
    // upper limit here.
    if (percentMode_ && *amount.pence > 100 * 100) {
        setError(QStringLiteral("A percentage cannot exceed 100%."));
        return;
    }
    // A reading of 1250 becomes 12.5 percent with no fixed amount, or 1250 pence with percent 0,
    // so one of the two is always zero.
    choice_ = DiscountChoice{.clear = false,
        .fixedPence = percentMode_ ? 0 : *amount.pence,
        .label = reason_->text().trimmed(),
        .percent = percentMode_ ? double(*amount.pence) / 100 : 0};
    accept();
}

} // namespace ravelin::pos
