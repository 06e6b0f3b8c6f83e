#pragma once

#include "models/stock/stock_take_session.h"

class QWidget;

namespace ravelin::stock_take {

// The card of a session's inventory summary: actual, Shopify, committed stock and the
// difference, as quantities and retail values (and costs when shown), the letters of
// the devices that counted, and how many variants were inventoried and updated.
QWidget* inventorySummaryCard(const StockTakeSummary& summary, const QMap<QString, QString>& deviceLabels,
    bool costAndPrice, QWidget* parent);

// "+12", "+0", "-3", grouped.
QString signedQuantity(qint64 quantity);

} // namespace ravelin::stock_take
