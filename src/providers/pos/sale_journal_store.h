#pragma once

#include "models/pos/sale_journal.h"
#include "platform/box.h"
#include "platform/box_store.h"
#include "providers/ordered_box_writer.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin {

// The sales an earlier version of the till journaled in box "pos_sale_journal", one
// entry per sale under "sale:<sale key>", read once at start so that the sale road moves
// each into the operation journal and finishes it there.
class SaleJournalStore {
public:
    static inline const QString kBox = QStringLiteral("pos_sale_journal");

    explicit SaleJournalStore(platform::Box box);

    // One sale as kept: the key it was kept under (a tab's sale now goes by its draft
    // order's id instead) and the sale.
    struct Kept {
        QString key;
        SaleJournal sale;
    };

    // The journaled sales in the order they were first written. An entry that cannot
    // be read is kept aside under another key, logged, and left out.
    QList<Kept> load();
    // Removes the sale kept under that key once the operation journal holds it.
    QCoro::Task<> remove(QString key);
    void waitForDone() { writer_.waitForDone(); }

private:
    platform::Box box_;
    OrderedBoxWriter writer_;
};

} // namespace ravelin
