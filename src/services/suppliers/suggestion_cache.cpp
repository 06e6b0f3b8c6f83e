#include "services/suppliers/suggestion_cache.h"

#include "platform/background.h"
#include "platform/crash_log.h"

#include <QThreadPool>
#include <QVariantMap>

namespace ravelin {

SuggestionCache::SuggestionCache(platform::Box box) : box_(std::move(box)), worker_(std::make_unique<QThreadPool>())
{
    worker_->setMaxThreadCount(1);
}

SuggestionCache::~SuggestionCache() { worker_->waitForDone(); }

QCoro::Task<QHash<QString, SuggestionCacheEntry>> SuggestionCache::read(QString supplierId)
{
    auto work = [box = box_, supplierId] {
        QHash<QString, SuggestionCacheEntry> entries;
        const QVariant stored = box.get(kSupplierPrefix + supplierId);
        if (stored.typeId() != QMetaType::QVariantMap)
            return entries;
        const QVariantMap map = stored.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            try {
                entries.insert(it.key(), SuggestionCacheEntry::fromMap(it->toMap()));
            } catch (const std::exception& e) {
                platform::CrashLog::breadcrumb(QStringLiteral("suggestion_cache: the suggestion of row %1 is left out: %2")
                                                   .arg(it.key(), QString::fromUtf8(e.what())));
            }
        }
        return entries;
    };
    co_return co_await platform::runInBackground(worker_.get(), std::move(work));
}

QCoro::Task<> SuggestionCache::write(QString supplierId, QHash<QString, ProductMatch> suggestions, QString stamp)
{
    auto work = [box = box_, supplierId, suggestions, stamp]() mutable {
        QVariantMap map;
        for (auto it = suggestions.cbegin(); it != suggestions.cend(); ++it) {
            const ProductMatch& match = it.value();
            map.insert(it.key(),
                SuggestionCacheEntry{match.product->id, match.variant.id, match.confidence, match.score, match.reason, stamp}
                    .toMap());
        }
        box.put(kSupplierPrefix + supplierId, map);
    };
    co_await platform::runInBackground(worker_.get(), std::move(work));
}

QCoro::Task<> SuggestionCache::remove(QString supplierId)
{
    auto work = [box = box_, supplierId]() mutable { box.remove(kSupplierPrefix + supplierId); };
    co_await platform::runInBackground(worker_.get(), std::move(work));
}

} // namespace ravelin
