/*
 * Shows a tab's figures and three actions, and lays the same five widgets out again as the width
 * changes. The constructor makes the labels and buttons once; arrange only puts them into a new
 * layout. resizeEvent asks arrangementFor what suits the new width and calls arrange when the
 * answer differs from arrangement_. The buttons do nothing here: the owner connects to them
 * through the accessors and feeds the figures in through setFigures.
 */
#include "screens/pos/bar_tab_bottom_bar.h"

#include "design/widgets/material_icon.h"
#include "utils/money_text.h"
#include "widgets/plain_label.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace ravelin::pos {

namespace {

QPushButton* button(const QString& icon, const QString& text, QWidget* parent)
{
    auto* made = new QPushButton(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), 18), text, parent);
    made->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return made;
}

} // namespace

BarTabBottomBar::BarTabBottomBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("barTabBottomBar"));
    total_ = ui::boldPlainLabel(QString(), this);
    total_->setObjectName(QStringLiteral("barTabTotal"));
    QFont large = total_->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    total_->setFont(large);
    QPalette primary = total_->palette();
    primary.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    total_->setPalette(primary);
    count_ = ui::plainLabel(QString(), this);
    count_->setObjectName(QStringLiteral("barTabItemCount"));
    save_ = button(QStringLiteral("check"), QStringLiteral("Save Tab"), this);
    transfer_ = button(QStringLiteral("point_of_sale"), QStringLiteral("Transfer to POS"), this);
    pay_ = button(QStringLiteral("credit_card"), QStringLiteral("Take Payment"), this);
    pay_->setDefault(true);
    // resizeEvent acts only on a change of arrangement, and arrangement_ starts as Row, so without
    // this call a bar that is wide from the start would never get a layout.
    arrange(arrangementFor(width()));
}

QString BarTabBottomBar::itemCount(qint64 items)
{
    return QString::number(items) + (items == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

void BarTabBottomBar::setFigures(qint64 totalPence, qint64 items)
{
    total_->setText(money::total(totalPence));
    count_->setText(itemCount(items));
    // Saving stays possible with no items; only the two actions that need something to charge for
    // are switched off.
    transfer_->setEnabled(items > 0);
    pay_->setEnabled(items > 0);
}

BarTabBottomBar::Arrangement BarTabBottomBar::arrangementFor(int width)
{
    // The limits belong to the wider arrangement: 560 gives Row, 559 and 420 give
    // TotalOverButtons, 419 gives Stacked.
    if (width >= kRowFrom)
        return Arrangement::Row;
    return width >= kTotalOverButtonsFrom ? Arrangement::TotalOverButtons : Arrangement::Stacked;
}

void BarTabBottomBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const Arrangement next = arrangementFor(event->size().width());
    if (next != arrangement_)
        arrange(next);
}

void BarTabBottomBar::arrange(Arrangement arrangement)
{
    arrangement_ = arrangement;
    // A widget holds one layout at a time, so the old one must go before the new one is made on
    // this. Deleting it also deletes its nested layouts but not the labels and buttons, which are
    // children of the bar.
    delete layout();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    switch (arrangement) {
    case Arrangement::Row: {
        auto* row = new QHBoxLayout;
        auto* figures = new QVBoxLayout;
        figures->addWidget(total_);
        figures->addWidget(count_);
        row->addLayout(figures, 1);
        for (QPushButton* b : {save_, transfer_, pay_}) {
            // The buttons are reused, so each case sets their size policy again; otherwise they
            // would keep the one from the previous arrangement.
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            row->addWidget(b);
        }
        column->addLayout(row);
        break;
    }
    case Arrangement::TotalOverButtons: {
        column->addWidget(total_);
        column->addWidget(count_);
        auto* row = new QHBoxLayout;
        for (QPushButton* b : {save_, transfer_, pay_}) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            row->addWidget(b, 1);
        }
        column->addLayout(row);
        break;
    }
    case Arrangement::Stacked: {
        auto* row = new QHBoxLayout;
        row->addWidget(total_);
        row->addWidget(count_, 1, Qt::AlignRight | Qt::AlignVCenter);
        column->addLayout(row);
        for (QPushButton* b : {save_, transfer_, pay_}) {
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            column->addWidget(b);
        }
        break;
    }
    }
}

} // namespace ravelin::pos
