#include "screens/purchasing/cases_control.h"

#include "design/widgets/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ravelin::purchasing {

namespace {

constexpr int kIconSize = 18;

} // namespace

CasesControl::CasesControl(int quantity, std::function<void(int)> onChange, QWidget* parent)
    : QWidget(parent), quantity_(quantity), onChange_(std::move(onChange))
{
    setObjectName(QStringLiteral("casesControl"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    minus_ = new QToolButton(this);
    minus_->setAutoRaise(true);
    row->addWidget(minus_);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("casesQuantity"));
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignCenter);
    text_->setMinimumWidth(36);
    QFont bold = text_->font();
    bold.setBold(true);
    text_->setFont(bold);
    text_->setStyleSheet(QStringLiteral("QLabel#casesQuantity { border: 1px solid palette(mid); border-radius: 4px; "
                                        "padding: 2px 6px; }"));
    row->addWidget(text_);
    plus_ = new QToolButton(this);
    plus_->setAutoRaise(true);
    row->addWidget(plus_);
    connect(minus_, &QToolButton::clicked, this, [this] {
        if (quantity_ > 1)
            onChange_(quantity_ - 1);
    });
    connect(plus_, &QToolButton::clicked, this, [this] {
        if (quantity_ < kMost)
            onChange_(quantity_ + 1);
    });
    refresh();
}

void CasesControl::setQuantity(int quantity)
{
    quantity_ = quantity;
    refresh();
}

void CasesControl::refresh()
{
    text_->setText(QString::number(quantity_));
    const QPalette& colours = palette();
    const auto paint = [&](QToolButton* button, const QString& icon, bool enabled) {
        button->setEnabled(enabled);
        const QColor colour
            = enabled ? colours.color(QPalette::Highlight) : colours.color(QPalette::Disabled, QPalette::ButtonText);
        button->setIcon(ui::materialIcon(icon, colour, kIconSize));
    };
    paint(minus_, QStringLiteral("remove"), quantity_ > 1);
    paint(plus_, QStringLiteral("add"), quantity_ < kMost);
}

void CasesControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

} // namespace ravelin::purchasing
