/*
 * Collects a hand-typed line for the cart and turns it into a CustomSale. The Add button and
 * Return in each of the three fields lead to submit(), which checks the description, then the
 * price, and stops at the first that fails with the dialog still open. sale_ is filled just before
 * accept(), so it stays empty when the dialog is cancelled.
 */
#include "screens/pos/custom_sale_dialog.h"

#include "utils/pos/typed_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ravelin::pos {

CustomSaleDialog::CustomSaleDialog(QWidget* parent)
    : TillFormDialog(QStringLiteral("customSaleDialog"), QStringLiteral("Custom sale"), parent)
{
    setMinimumWidth(360);
    QVBoxLayout* column = this->column();

    auto* caption = new QLabel(QStringLiteral("Description"), this);
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    description_ = new QLineEdit(this);
    description_->setPlaceholderText(QStringLiteral("e.g. Gift wrapping"));
    caption->setBuddy(description_);
    column->addWidget(description_);

    auto* row = new QHBoxLayout;
    auto* price = new AffixedField(QStringLiteral("Price (each)"), QStringLiteral("£"), this);
    price_ = price->edit();
    applyAmountRule(price_);
    auto* priceColumn = new QVBoxLayout;
    priceColumn->addWidget(price);
    row->addLayout(priceColumn, 1);
    auto* qty = new AffixedField(QStringLiteral("Qty"), QString(), this);
    qty_ = qty->edit();
    // The pattern also lets through an empty field and any number of digits, so submit() has to
    // cope with both.
    qty_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), qty_));
    qty_->setInputMethodHints(Qt::ImhDigitsOnly);
    qty_->setText(QStringLiteral("1"));
    qty_->setMaximumWidth(72);
    row->addWidget(qty);
    column->addLayout(row);
    add_ = dialogButton(QStringLiteral("Add to cart"), this);
    // Needs add_ to exist already, and goes into priceColumn so that the message sits under the
    // price alone.
    priceColumn->addWidget(amountFieldMessage(price_, add_, this));
    addErrorLine();
    addButtons(nullptr, QStringLiteral("Cancel"), true, {add_});

    for (QLineEdit* field : {description_, price_, qty_})
        connect(field, &QLineEdit::returnPressed, this, &CustomSaleDialog::submit);
    connect(add_, &QPushButton::clicked, this, &CustomSaleDialog::submit);
    description_->setFocus();
}

void CustomSaleDialog::submit()
{
    const QString description = description_->text().trimmed();
    if (description.isEmpty()) {
        setError(QStringLiteral("Enter a description."));
        return;
    }
    const typed_money::Reading price = typed_money::read(price_->text());
    if (price.isRefused())
        return;
    if (!price.pence || *price.pence <= 0) {
        setError(QStringLiteral("Enter a price greater than £0."));
        return;
    }
    bool ok = false;
    const qint64 typed = qty_->text().trimmed().toLongLong(&ok);
    // A quantity that is blank, 0 or too long for a qint64 becomes 1 instead of an error. Pence
    // are turned into pounds, so 1250 gives 12.5.
    sale_ = CustomSale{description, double(*price.pence) / 100, ok && typed > 0 ? typed : 1};
    accept();
}

} // namespace ravelin::pos
