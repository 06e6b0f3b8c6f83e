#include "screens/pos/custom_sale_dialog.h"

#include "screens/pos/till_dialog_parts.h"
#include "widgets/dialog_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace ravelin::pos {

CustomSaleDialog::CustomSaleDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("customSaleDialog"));
    setWindowTitle(QStringLiteral("Custom sale"));
    setMinimumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Custom sale"), this));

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
    row->addWidget(price, 1);
    auto* qty = new AffixedField(QStringLiteral("Qty"), QString(), this);
    qty_ = qty->edit();
    qty_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), qty_));
    qty_->setInputMethodHints(Qt::ImhDigitsOnly);
    qty_->setText(QStringLiteral("1"));
    qty_->setMaximumWidth(72);
    row->addWidget(qty);
    column->addLayout(row);

    error_ = errorLine(this);
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = dialogButton(QStringLiteral("Cancel"), this, true);
    add_ = dialogButton(QStringLiteral("Add to cart"), this);
    buttons->addWidget(cancel_);
    buttons->addWidget(add_);
    column->addLayout(buttons);

    for (QLineEdit* field : {description_, price_, qty_})
        connect(field, &QLineEdit::returnPressed, this, &CustomSaleDialog::submit);
    connect(add_, &QPushButton::clicked, this, &CustomSaleDialog::submit);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    description_->setFocus();
}

QString CustomSaleDialog::errorText() const { return errorLineText(error_); }

void CustomSaleDialog::submit()
{
    const QString description = description_->text().trimmed();
    if (description.isEmpty()) {
        setErrorLine(error_, QStringLiteral("Enter a description."));
        return;
    }
    const std::optional<double> price = readAmount(price_->text());
    if (!price || *price <= 0) {
        setErrorLine(error_, QStringLiteral("Enter a price greater than £0."));
        return;
    }
    bool ok = false;
    const qint64 typed = qty_->text().trimmed().toLongLong(&ok);
    sale_ = CustomSale{description, *price, ok && typed > 0 ? typed : 1};
    accept();
}

} // namespace ravelin::pos
