/*
 * Keeps the current list on show while its replacement is built: restart() opens a hidden page,
 * the caller fills its column, and finish() swaps it in.
 */
#include "screens/finance/sales/history_list.h"

#include "widgets/discard_later.h"

#include <QVBoxLayout>

namespace ravelin::sales {

HistoryList::HistoryList(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    restart();
    finish(false);
}

QVBoxLayout* HistoryList::restart()
{
    host_ = new QWidget(this);
    host_->hide();
    column_ = new QVBoxLayout(host_);
    column_->setContentsMargins(8, 8, 8, 8);
    column_->setSpacing(6);
    return column_;
}

void HistoryList::finish(bool gap)
{
    if (gap) {
        column_->addSpacing(24);
        column_->addStretch(1);
    }
    // Taken out first because setWidget() would delete the old page at once.
    if (QWidget* old = takeWidget())
        ui::discardLater(old);
    setWidget(host_);
    host_->show();
}

} // namespace ravelin::sales
