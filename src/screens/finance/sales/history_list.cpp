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
}

QVBoxLayout* HistoryList::restart()
{
    if (QWidget* old = takeWidget())
        ui::discardLater(old);
    auto* host = new QWidget(this);
    column_ = new QVBoxLayout(host);
    column_->setContentsMargins(8, 8, 8, 8);
    column_->setSpacing(6);
    setWidget(host);
    return column_;
}

void HistoryList::finish()
{
    column_->addSpacing(24);
    column_->addStretch(1);
}

} // namespace ravelin::sales
