#pragma once

#include "models/suppliers/supplier.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace ravelin::purchasing {

// What the supplier dialog chose.
struct RequestSupplierChoice {
    std::optional<QString> supplierId; // none: clear the supplier
};

// "Order this from…": one option per supplier, and "Clear supplier" when the request
// has one; none when closed otherwise.
QCoro::Task<std::optional<RequestSupplierChoice>> askRequestSupplier(
    QWidget* parent, QList<Supplier> suppliers, bool hasSupplier);
// "Add a note": the text trimmed, or none when cancelled.
QCoro::Task<std::optional<QString>> askRequestNote(QWidget* parent);
// "Add to which order?": true to add to the draft there is, false for a new draft,
// none when closed otherwise.
QCoro::Task<std::optional<bool>> askAddToExistingDraft(QWidget* parent, QString supplierName);

} // namespace ravelin::purchasing
