/*
 * Collects one target margin or one price for a set of pricing rows and previews its effect on the
 * first few. The mode buttons and the value field both lead to refresh(), which parses the text
 * again and sets the labels, the previews and the state of Apply from it. The parsed number is not
 * kept between edits: a click on Apply parses once more and stores the result in choice_ just
 * before the dialog is accepted.
 */
#include "screens/pricing/custom_price_dialog.h"

#include "widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ravelin::pricing {

namespace {

constexpr qsizetype kPreviewRows = 5;
const QString kInitialMargin = QStringLiteral("30.0");

} // namespace

CustomPriceDialog::CustomPriceDialog(QList<PricingRow> rows, QWidget* parent) : QDialog(parent), rows_(std::move(rows))
{
    // Counted on the member, because the parameter has already been moved from.
    const qsizetype n = rows_.size();
    setWindowTitle(QStringLiteral("Custom price — ") + QString::number(n) + QStringLiteral(" variant") +
        (n == 1 ? QString() : QStringLiteral("s")));
    auto* column = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    margin_ = new QRadioButton(QStringLiteral("By margin %"), this);
    margin_->setChecked(true);
    manual_ = new QRadioButton(QStringLiteral("Manual price"), this);
    modes->addWidget(margin_);
    modes->addWidget(manual_);
    modes->addStretch(1);
    column->addLayout(modes);
    // The two buttons share a parent and so exclude each other. manual_ therefore toggles on every
    // change of mode, and this one connection serves both directions.
    connect(manual_, &QRadioButton::toggled, this, [this](bool on) { setManual(on); });

    auto* field = new QHBoxLayout;
    valueLabel_ = ui::plainLabel(QString(), this);
    field->addWidget(valueLabel_);
    value_ = new QLineEdit(kInitialMargin, this);
    value_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->addWidget(value_, 1);
    column->addLayout(field);
    connect(value_, &QLineEdit::textChanged, this, [this] { refresh(); });

    for (qsizetype i = 0; i < std::min(n, kPreviewRows); ++i) {
        QLabel* line = ui::plainLabel(QString(), this);
        column->addWidget(line);
        previews_.append(line);
    }
    // With 7 rows there are 5 previews and "…and 2 more". With 5 or fewer the number would be zero
    // or negative, so the line stays hidden.
    more_ = ui::plainLabel(QStringLiteral("…and ") + QString::number(n - kPreviewRows) + QStringLiteral(" more"), this);
    more_->setStyleSheet(QStringLiteral("color: grey;"));
    more_->setVisible(n > kPreviewRows);
    column->addWidget(more_);
    note_ = ui::plainLabel(QStringLiteral("Items without cost data will be skipped."), this);
    note_->setStyleSheet(QStringLiteral("color: grey; font-style: italic;"));
    column->addWidget(note_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    apply_ = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Checks the value again instead of relying on the button's state. Reading *value depends on
    // customPriceApplies refusing an empty value. choice_ is set before accept(), so it is ready
    // when the dialog reports its result.
    connect(apply_, &QPushButton::clicked, this, [this] {
        const std::optional<double> value = typedNumber(value_->text());
        if (!customPriceApplies(isManual_, value))
            return;
        choice_ = CustomPriceChoice{isManual_, *value};
        accept();
    });
    column->addWidget(buttons);
    value_->setFocus();
    // The field got its first text before its signal was connected, so the labels and previews are
    // still empty until this call.
    refresh();
}

// The mode is switched before the text, because setText can run refresh() at once through
// textChanged. The call at the end is still needed: if the new text equals the old one, Qt sends
// no signal, yet the labels must follow the mode.
void CustomPriceDialog::setManual(bool manual)
{
    isManual_ = manual;
    value_->setText(manual ? QString() : kInitialMargin);
    refresh();
}

void CustomPriceDialog::refresh()
{
    valueLabel_->setText(isManual_ ? QStringLiteral("Price £") : QStringLiteral("Target margin %"));
    const std::optional<double> value = typedNumber(value_->text());
    // previews_[i] belongs to rows_[i]: both lists are filled in the same order and neither
    // changes after construction.
    for (qsizetype i = 0; i < previews_.size(); ++i)
        previews_[i]->setText(priceRowLabel(rows_[i]) + QStringLiteral(" → ") + customPricePreview(rows_[i], isManual_, value));
    note_->setVisible(!isManual_);
    apply_->setEnabled(customPriceApplies(isManual_, value));
}

} // namespace ravelin::pricing
