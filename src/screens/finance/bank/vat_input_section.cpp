/*
 * Shows a reclaimable-VAT tick box with an amount field that appears only while the box is ticked.
 * A tick by the user changes the row's visibility and then calls the owner's change action, while
 * setReclaimable makes the same change without calling it. The amount's text is left to the owner;
 * the section only limits what can be typed.
 */
#include "screens/finance/bank/vat_input_section.h"

#include "utils/money_text.h"
#include "utils/pence.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::payables {

VatInputSection::VatInputSection(double gross, bool reclaimable, std::function<void(bool)> onChange, QWidget* parent)
    : QWidget(parent), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("vatInputSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    box_ = new QCheckBox(QStringLiteral("Input VAT reclaimable"), this);
    box_->setChecked(reclaimable);
    column->addWidget(box_);
    // The sign is dropped, so a gross of -120 is shown as 120 pounds.
    basis_ = new QLabel(QStringLiteral("Based on ") + money::pounds(pence::fromPounds(std::abs(gross))) + QStringLiteral(" gross"), this);
    column->addWidget(basis_);
    amountRow_ = new QWidget(this);
    auto* field = new QVBoxLayout(amountRow_);
    field->setContentsMargins(0, 0, 0, 0);
    field->addWidget(new QLabel(QStringLiteral("VAT amount (£)"), amountRow_));
    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("£ "), amountRow_));
    amount_ = new QLineEdit(amountRow_);
    amount_->setObjectName(QStringLiteral("vatAmount"));
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Allows an empty field, "12", "12.", ".5" and "12.34", and refuses "12.345" or a minus sign.
    // A validator checks typing only, so text set by code is not held to it.
    amount_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d{0,2}")), amount_));
    entry->addWidget(amount_, 1);
    field->addLayout(entry);
    auto* help = new QLabel(QStringLiteral("Edit if the actual VAT differs from the estimate"), amountRow_);
    help->setStyleSheet(QStringLiteral("color: palette(dark);"));
    field->addWidget(help);
    column->addWidget(amountRow_);
    amountRow_->setVisible(reclaimable);
    // Connected after the first setChecked, so construction does not call the action. The row
    // changes first, so the action already sees the new showsAmount.
    connect(box_, &QCheckBox::toggled, this, [this](bool ticked) {
        amountRow_->setVisible(ticked);
        if (onChange_)
            onChange_(ticked);
    });
}

void VatInputSection::setReclaimable(bool reclaimable)
{
    // Blocking the box's signals keeps the owner's action from running on the owner's own change.
    // It also silences the handler that shows the row, so the row is set by hand below.
    const QSignalBlocker quiet(box_);
    box_->setChecked(reclaimable);
    amountRow_->setVisible(reclaimable);
}

bool VatInputSection::reclaimable() const { return box_->isChecked(); }

// Asks for the row's own hidden flag and not isVisible, which would be false whenever a parent is
// not on screen.
bool VatInputSection::showsAmount() const { return !amountRow_->isHidden(); }

} // namespace ravelin::payables
