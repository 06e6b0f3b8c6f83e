/*
 * Builds the small widgets that show and change the ledger's filters: a date field and two kinds
 * of chip. The date field and the preset chip keep no filter state of their own. A click only runs
 * the owner's callback, and the field's text changes only when setDate() is called. An empty
 * callback is allowed and makes the click do nothing.
 */
#include "screens/finance/bank/ledger_filter_controls.h"

#include "design/widgets/material_icon.h"
#include "widgets/literal_text.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::payables {

FilterDateField::FilterDateField(const QString& label, std::optional<QDate> date, std::function<void()> onTap,
    std::function<void()> onClear, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("filterDateField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(label, this);
    caption->setTextFormat(Qt::PlainText);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    date_ = new QPushButton(this);
    date_->setAutoDefault(false);
    row->addWidget(date_, 1);
    calendar_ = new QLabel(this);
    // Both marks are squares as high as a line of text, so they follow the font's size.
    const int side = fontMetrics().height();
    calendar_->setPixmap(ui::materialPixmap(QStringLiteral("calendar_today"), side, palette().color(QPalette::WindowText),
        devicePixelRatioF()));
    row->addWidget(calendar_);
    clear_ = new QToolButton(this);
    clear_->setToolTip(QStringLiteral("Clear"));
    clear_->setIcon(QIcon(ui::materialPixmap(QStringLiteral("close"), side, palette().color(QPalette::WindowText),
        devicePixelRatioF())));
    row->addWidget(clear_);
    column->addLayout(row);
    connect(date_, &QPushButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    connect(clear_, &QToolButton::clicked, this, [onClear = std::move(onClear)] {
        if (onClear)
            onClear();
    });
    // Runs last because setDate() writes to all three widgets created above.
    setDate(date);
}

// Shows exactly one of the clear button and the calendar mark. 5 March 2024 reads "05/03/2024"
// with the clear button beside it, and no date reads "Any" with the calendar. Neither callback is
// run from here.
void FilterDateField::setDate(std::optional<QDate> date)
{
    date_->setText(date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Any"));
    clear_->setVisible(date.has_value());
    calendar_->setVisible(!date.has_value());
}

FilterPresetChip::FilterPresetChip(const QString& label, std::function<void()> onPress, QWidget* parent)
    : QPushButton(ui::literalText(label), parent)
{
    setObjectName(QStringLiteral("filterPresetChip"));
    // Keeps Enter in a surrounding dialog from pressing the chip.
    setAutoDefault(false);
    QFont small = font();
    small.setPointSize(12);
    setFont(small);
    connect(this, &QPushButton::clicked, this, [onPress = std::move(onPress)] {
        if (onPress)
            onPress();
    });
}

FilterActiveChip::FilterActiveChip(const QString& label, QWidget* parent) : QLabel(label, parent)
{
    setObjectName(QStringLiteral("filterActiveChip"));
    // Keeps a label that looks like rich text from being rendered as such.
    setTextFormat(Qt::PlainText);
    QFont small = font();
    small.setPointSize(11);
    setFont(small);
    setStyleSheet(QStringLiteral("background: #d7e3ff; color: #001a41; border-radius: 8px; padding: 2px 8px;"));
}

} // namespace ravelin::payables
