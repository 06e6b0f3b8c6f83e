#pragma once

#include "models/purchasing/reorder_row.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// An order's e-mail to a supplier: its PDF attached under the file name given, to the one
// address, with the shop's subject and a body listing the rows; the supplier's PO mail,
// asked for by the user signed in. One id is one e-mail however often it is queued.
struct SupplierOrderEmail {
    QString emailId;
    QByteArray pdf;
    QString fileName;
    QString address;
    QList<ReorderRow> rows;
    QString supplierId;
};

// Queues it in the outbox; failures reach the caller.
QCoro::Task<> queueSupplierOrderEmail(state::ProviderContainer& container, SupplierOrderEmail email);

} // namespace ravelin
