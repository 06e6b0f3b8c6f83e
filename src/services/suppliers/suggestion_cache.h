#pragma once

#include "models/suppliers/suggestion_cache_entry.h"
#include "platform/box.h"
#include "utils/suppliers/product_matcher.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

class QThreadPool;

namespace ravelin {

// The matching suggestions on this device, in the box `suggestion_cache`: one map per
// supplier ("supplier_" + its id) from catalogue row id to its SuggestionCacheEntry,
// and beside it ("unmatched_" + its id) the rows matched without a suggestion, under
// the stamp they were matched with. Reads and writes run on one worker thread, one
// after another in the order asked for.
class SuggestionCache {
public:
    static inline const QString kSupplierPrefix = QStringLiteral("supplier_");
    static inline const QString kUnmatchedPrefix = QStringLiteral("unmatched_");

    struct Stored {
        QHash<QString, SuggestionCacheEntry> entries;
        QString unmatchedStamp;
        QStringList unmatched;
    };

    explicit SuggestionCache(platform::Box box);
    ~SuggestionCache();
    SuggestionCache(const SuggestionCache&) = delete;
    SuggestionCache& operator=(const SuggestionCache&) = delete;

    // The supplier's entries; an entry that cannot be read is left out (and named in
    // the crash log's breadcrumbs), and a stored value that is not a map reads as none.
    QCoro::Task<Stored> read(QString supplierId);
    // The supplier's suggestions by row id, made entries of the stamp on the worker,
    // and the rows matched without one under `unmatchedStamp`; either key goes when it
    // would hold nothing.
    QCoro::Task<> write(QString supplierId, QHash<QString, ProductMatch> suggestions, QString stamp,
        QStringList unmatched, QString unmatchedStamp);
    QCoro::Task<> remove(QString supplierId);

private:
    platform::Box box_;
    std::unique_ptr<QThreadPool> worker_;
};

} // namespace ravelin
