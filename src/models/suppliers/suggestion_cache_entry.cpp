/*
 * Converts a cached match to and from a compact map with one- or two-letter keys. Reading checks
 * the confidence index before it becomes an enum value.
 */
#include "models/suppliers/suggestion_cache_entry.h"

#include "models/stored_fields.h"
#include "platform/error.h"

namespace ravelin {

namespace {
const QString kProduct = QStringLiteral("p");
const QString kVariant = QStringLiteral("v");
const QString kConfidence = QStringLiteral("c");
const QString kScore = QStringLiteral("s");
const QString kReason = QStringLiteral("r");
const QString kStamp = QStringLiteral("st");
} // namespace

QVariantMap SuggestionCacheEntry::toMap() const
{
    // The confidence is written as its position in the enum, so reordering the enumerators would
    // change the meaning of entries already stored.
    return {{kProduct, productId}, {kVariant, variantId}, {kConfidence, qint64(confidence)}, {kScore, score},
        {kReason, reason}, {kStamp, stamp}};
}

SuggestionCacheEntry SuggestionCacheEntry::fromMap(const QVariantMap& map)
{
    SuggestionCacheEntry entry;
    entry.productId = stored::requiredText(map, kProduct);
    entry.variantId = stored::requiredText(map, kVariant);
    const qint64 confidence = stored::requiredWhole(map, kConfidence);
    // The last enumerator, low, serves as the upper bound: 2 passes, 3 throws. A level added after
    // it needs this test and the message changed.
    if (confidence < 0 || confidence > qint64(MatchConfidence::low))
        throw Error(QStringLiteral("The cached confidence %1 is not one of 0, 1 and 2.").arg(confidence));
    entry.confidence = MatchConfidence(confidence);
    entry.score = stored::requiredWhole(map, kScore);
    entry.reason = stored::text(map, kReason);
    entry.stamp = stored::text(map, kStamp);
    return entry;
}

} // namespace ravelin
