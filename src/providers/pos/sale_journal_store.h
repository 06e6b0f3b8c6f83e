#pragma once

#include "models/pos/sale_journal.h"
#include "platform/box.h"
#include "platform/box_store.h"
#include "providers/ordered_box_writer.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin {

// The journaled sales of this till, in box "pos_sale_journal" beside the cart, one
// entry per sale under "sale:<sale key>". Writes go through one ordered writer and are
// awaited until they are on disk, so the journal never trails a call to the store.
class SaleJournalStore {
public:
    static inline const QString kBox = QStringLiteral("pos_sale_journal");

    explicit SaleJournalStore(platform::Box box);

    // The journaled sales in the order they were first written. An entry that cannot
    // be read is kept aside under another key, logged, and left out.
    QList<SaleJournal> load();
    QCoro::Task<> write(SaleJournal journal);
    QCoro::Task<> remove(QString saleKey);

private:
    static QString keyOf(const QString& saleKey) { return QStringLiteral("sale:") + saleKey; }

    platform::Box box_;
    OrderedBoxWriter writer_;
};

} // namespace ravelin
