#include "services/suppliers/suggestion_cache.h"

#include "platform/background.h"
#include "platform/crash_log.h"

#include <QThreadPool>
#include <QVariantMap>

namespace ravelin {

namespace {

const QString kStamp = QStringLiteral("st");
const QString kIds = QStringLiteral("ids");

} // namespace

SuggestionCache::SuggestionCache(platform::Box box) : box_(std::move(box)), worker_(std::make_unique<QThreadPool>())
{
    worker_->setMaxThreadCount(1);
}

SuggestionCache::~SuggestionCache() { worker_->waitForDone(); }

QCoro::Task<SuggestionCache::Stored> SuggestionCache::read(QString supplierId)
{
    auto work = [box = box_, supplierId] {
        Stored stored;
        const QVariant entries = box.get(kSupplierPrefix + supplierId);
        if (entries.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = entries.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                try {
                    stored.entries.insert(it.key(), SuggestionCacheEntry::fromMap(it->toMap()));
                } catch (const std::exception& e) {
                    platform::CrashLog::breadcrumb(QStringLiteral("suggestion_cache: the suggestion of row %1 is left out: %2")
                                                       .arg(it.key(), QString::fromUtf8(e.what())));
                }
            }
        }
        const QVariant unmatched = box.get(kUnmatchedPrefix + supplierId);
        if (unmatched.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = unmatched.toMap();
            const QVariant ids = map.value(kIds);
            if (map.value(kStamp).typeId() == QMetaType::QString && ids.typeId() == QMetaType::QVariantList) {
                stored.unmatchedStamp = map.value(kStamp).toString();
                for (const QVariant& id : ids.toList()) {
                    if (id.typeId() == QMetaType::QString)
                        stored.unmatched.append(id.toString());
                }
            }
        }
        return stored;
    };
    co_return co_await platform::runInBackground(worker_.get(), std::move(work));
}

QCoro::Task<> SuggestionCache::write(QString supplierId, QHash<QString, ProductMatch> suggestions, QString stamp,
    QStringList unmatched, QString unmatchedStamp)
{
    auto work = [box = box_, supplierId, suggestions, stamp, unmatched, unmatchedStamp]() mutable {
        QVariantMap map;
        for (auto it = suggestions.cbegin(); it != suggestions.cend(); ++it) {
            const ProductMatch& match = it.value();
            map.insert(it.key(),
                SuggestionCacheEntry{match.product->id, match.variant.id, match.confidence, match.score, match.reason, stamp}
                    .toMap());
        }
        platform::BoxBatch batch;
        if (map.isEmpty())
            batch.remove(kSupplierPrefix + supplierId);
        else
            batch.put(kSupplierPrefix + supplierId, map);
        if (unmatched.isEmpty())
            batch.remove(kUnmatchedPrefix + supplierId);
        else
            batch.put(kUnmatchedPrefix + supplierId, QVariantMap{{kStamp, unmatchedStamp}, {kIds, QVariant(unmatched).toList()}});
        box.apply(batch);
    };
    co_await platform::runInBackground(worker_.get(), std::move(work));
}

QCoro::Task<> SuggestionCache::remove(QString supplierId)
{
    auto work = [box = box_, supplierId]() mutable {
        platform::BoxBatch batch;
        batch.remove(kSupplierPrefix + supplierId);
        batch.remove(kUnmatchedPrefix + supplierId);
        box.apply(batch);
    };
    co_await platform::runInBackground(worker_.get(), std::move(work));
}

} // namespace ravelin

