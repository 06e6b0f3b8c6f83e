#pragma once

#include "models/suppliers/suggestion_cache_entry.h"
#include "platform/box.h"
#include "utils/suppliers/product_matcher.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class QThreadPool;

namespace ravelin {

// The matching suggestions on this device, in the box `suggestion_cache`: one map per
// supplier ("supplier_" + its id) from catalogue row id to its SuggestionCacheEntry.
// Reads and writes run on one worker thread, one after another in the order asked for.
class SuggestionCache {
public:
    static inline const QString kSupplierPrefix = QStringLiteral("supplier_");

    explicit SuggestionCache(platform::Box box);
    ~SuggestionCache();
    SuggestionCache(const SuggestionCache&) = delete;
    SuggestionCache& operator=(const SuggestionCache&) = delete;

    // The supplier's entries; an entry that cannot be read is left out (and named in
    // the crash log's breadcrumbs), and a stored value that is not a map reads as none.
    QCoro::Task<QHash<QString, SuggestionCacheEntry>> read(QString supplierId);
    // The supplier's suggestions by row id, made entries of the stamp on the worker.
    QCoro::Task<> write(QString supplierId, QHash<QString, ProductMatch> suggestions, QString stamp);
    QCoro::Task<> remove(QString supplierId);

private:
    platform::Box box_;
    std::unique_ptr<QThreadPool> worker_;
};

} // namespace ravelin
