#pragma once

#include "models/online_store/shopify_location.h"
#include "models/stock/transfer_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

// A picking list as the restock screens hand it out: its date, its two locations and
// its lines.
struct PickingListDocument {
    QDateTime date;
    ShopifyLocation from;
    ShopifyLocation to;
    QList<TransferItem> items;
};

// Each makes the document, saves it under the name and opens it (or prints it), then
// says over the context where it went ("PDF saved: ", "CSV saved: ") or why it failed
// ("Export failed: "); nothing is said once the context has gone.
QCoro::Task<> exportPickingListPdf(
    state::ProviderContainer& container, QWidget* context, PickingListDocument document, QString fileName);
QCoro::Task<> exportPickingListCsv(
    state::ProviderContainer& container, QWidget* context, PickingListDocument document, QString fileName);
QCoro::Task<> printPickingList(QWidget* context, PickingListDocument document);

} // namespace ravelin::restock
