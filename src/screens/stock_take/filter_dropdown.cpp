/*
 * Offers one text out of a list and reports a choice through changed, with no value when the clear
 * button is clicked. That button alters nothing by itself: the combo keeps its text until the
 * owner calls setChoices with the new value. filling_ is set during that call, so that the combo's
 * own index changes are not sent out as a choice of the user.
 */
#include "screens/stock_take/filter_dropdown.h"

#include "design/widgets/material_icon.h"
#include "widgets/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::stock_take {

FilterDropdown::FilterDropdown(const QString& label, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui::plainLabel(label, this));
    auto* row = new QHBoxLayout;
    combo_ = new QComboBox(this);
    combo_->setPlaceholderText(label);
    row->addWidget(combo_, 1);
    clear_ = new QToolButton(this);
    clear_->setIcon(ui::materialIcon(QStringLiteral("clear"), palette().color(QPalette::ButtonText), 16));
    clear_->setToolTip(QStringLiteral("Clear"));
    row->addWidget(clear_);
    column->addLayout(row);
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0)
            emit changed(combo_->itemText(index));
    });
    connect(clear_, &QToolButton::clicked, this, [this] { emit changed(std::nullopt); });
}

void FilterDropdown::setChoices(const QStringList& options, const std::optional<QString>& value)
{
    filling_ = true;
    QStringList present;
    for (int i = 0; i < combo_->count(); ++i)
        present.append(combo_->itemText(i));
    if (present != options) {
        combo_->clear();
        combo_->addItems(options);
    }
    // A value missing from options gives -1, as no value does, and the placeholder shows; the
    // clear button still appears for it.
    combo_->setCurrentIndex(value ? int(options.indexOf(*value)) : -1);
    filling_ = false;
    clear_->setVisible(value.has_value());
}

} // namespace ravelin::stock_take
