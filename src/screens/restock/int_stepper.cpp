/*
 * Shows a number between two buttons and treats clicks as requests: a click emits the neighbouring
 * value but leaves the shown one alone, so the display moves when the owner answers with setValue.
 */
#include "screens/restock/int_stepper.h"

#include "design/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ravelin::restock {

namespace {

// The icon gets a second pixmap in the palette's disabled text colour, which Qt picks while the
// button is disabled.
QToolButton* stepButton(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    QIcon drawn = ui::materialIcon(icon, parent->palette().color(QPalette::Active, QPalette::ButtonText), 22);
    drawn.addPixmap(ui::materialPixmap(icon, 22, parent->palette().color(QPalette::Disabled, QPalette::ButtonText)),
        QIcon::Disabled);
    button->setIcon(drawn);
    button->setToolTip(tip);
    return button;
}

} // namespace

IntStepper::IntStepper(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    minus_ = stepButton(QStringLiteral("remove_circle_outline"), QStringLiteral("Less"), this);
    plus_ = stepButton(QStringLiteral("add_circle_outline"), QStringLiteral("More"), this);
    shown_ = new QLabel(this);
    shown_->setAlignment(Qt::AlignCenter);
    shown_->setMinimumWidth(32);
    shown_->setFrameShape(QFrame::Box);
    QFont bold = shown_->font();
    bold.setBold(true);
    shown_->setFont(bold);
    row->addWidget(minus_);
    row->addWidget(shown_);
    row->addWidget(plus_);
    // With 3 shown, a click emits 2 and value_ stays 3; another click before setValue asks for 2
    // again.
    connect(minus_, &QToolButton::clicked, this, [this] {
        if (value_ > 0)
            emit changed(value_ - 1);
    });
    connect(plus_, &QToolButton::clicked, this, [this] {
        if (value_ < maximum_)
            emit changed(value_ + 1);
    });
    setValue(0, 0);
}

// Emits nothing, so a handler of changed may call it without looping. The value is not clamped: 5
// with maximum 3 shows 5 and leaves only minus enabled.
void IntStepper::setValue(qint64 value, qint64 maximum)
{
    value_ = value;
    maximum_ = maximum;
    shown_->setText(QString::number(value));
    minus_->setEnabled(value > 0);
    plus_->setEnabled(value < maximum);
}

} // namespace ravelin::restock
