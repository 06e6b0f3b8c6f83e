/*
 * Asks for a free description and a price and turns them into one result in whole pence. Pressing
 * Add runs submit, which checks both fields, passes the price text through readPrice, and stores
 * the result just before accepting the dialog. While a check fails, or after Cancel, the result is
 * left as it was, empty unless an earlier submit passed.
 */
#include "screens/bar/custom_item_dialog.h"

#include "widgets/dialog_title.h"
#include "widgets/form_field.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ravelin::bar {

namespace {

// Up to a million pounds in whole pence: more digits would be no bar price.
const QRegularExpression kPrice(QStringLiteral("^(\\d{1,7})(?:\\.(\\d{0,2}))?$|^\\.(\\d{1,2})$"));

} // namespace

// Works on the digits as text, so no floating-point rounding can shift a penny.
std::optional<qint64> CustomItemDialog::readPrice(const QString& typed)
{
    const QRegularExpressionMatch match = kPrice.match(typed.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(1);
    // A price without whole pounds matches the pattern's second branch, so its decimals are in
    // group 3 rather than group 2.
    const QString fraction = whole.isEmpty() ? match.captured(3) : match.captured(2);
    // Padding on the right makes one decimal count as tens of pence: "12.5" gives 12 * 100 + 50 =
    // 1250, "12." gives 1200 and ".5" gives 50.
    return whole.toLongLong() * 100 + fraction.leftJustified(2, u'0').toLongLong();
}

CustomItemDialog::CustomItemDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("customItemDialog"));
    setWindowTitle(QStringLiteral("Custom Item"));
    setMinimumWidth(340);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Custom Item"), this));
    description_ = new ui::FormField(QStringLiteral("Description"), ui::FormField::Echo::Normal, this);
    description_->edit()->setInputMethodHints(Qt::ImhNoPredictiveText);
    column->addWidget(description_);
    price_ = new ui::FormField(QStringLiteral("Price"), ui::FormField::Echo::Normal, this);
    // Only a hint, not part of the field's text; a £ sign that is typed makes readPrice fail.
    price_->edit()->setPlaceholderText(QStringLiteral("£ "));
    price_->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(price_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &CustomItemDialog::submit);
    description_->edit()->setFocus();
}

void CustomItemDialog::submit()
{
    const QString title = description_->text().trimmed();
    const std::optional<qint64> pence = readPrice(price_->text());
    // Both errors are set before the return, so two bad fields are marked at once and a corrected
    // one loses its mark.
    description_->setError(title.isEmpty() ? QStringLiteral("Required") : QString());
    price_->setError(pence ? QString() : QStringLiteral("Enter a valid price"));
    if (title.isEmpty() || !pence)
        return;
    result_ = CustomItem{title, *pence};
    accept();
}

} // namespace ravelin::bar
