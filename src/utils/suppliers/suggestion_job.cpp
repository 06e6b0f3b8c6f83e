/*
 * Matches one batch of a supplier's rows against the shop catalogue and makes the stamp by which
 * cached results are known. A job brings its stamp with it, and each entry made from the job
 * carries it. The digest depends on the order texts are fed in, so reordering the steps changes
 * it.
 */
#include "utils/suppliers/suggestion_job.h"

#include <QCryptographicHash>

namespace ravelin {

namespace {

// The version of the way suggestions are worked out, so that the cache of another
// way is never read as this one's.
const QString kStampVersion = QStringLiteral("v3|");

void addText(QCryptographicHash& hash, const QString& text)
{
    hash.addData(text.toUtf8());
    // The closing mark keeps neighbouring texts apart: without it "ab", "c" and "a", "bc" would
    // give the same digest.
    hash.addData(QByteArrayView("\x1f", 1));
}

void addList(QCryptographicHash& hash, const QStringList& texts)
{
    for (const QString& text : texts)
        addText(hash, text);
    // Marks the list's end even when it is empty, so a text moving from the bottlers to the
    // distilleries changes the digest.
    hash.addData(QByteArrayView("\x1e", 1));
}

} // namespace

QHash<QString, SuggestionCacheEntry> computeSuggestionsInWorker(const MatchJob& job)
{
    QHash<QString, SuggestionCacheEntry> entries;
    if (!job.variants)
        return entries;
    ProductMatcher matcher(*job.variants, job.config, job.vendorHints);
    for (const SupplierProduct& row : job.rows) {
        const std::optional<ProductMatch> best = matcher.best(row, job.takenVariantIds);
        if (best) {
            entries.insert(row.id,
                {best->product->id, best->variant.id, best->confidence, best->score, best->reason, job.stamp});
        }
    }
    return entries;
}

QString suggestionStamp(const std::optional<QDateTime>& cachedAt, const MappingConfig& config, const QString& supplierId,
    const QStringList& vendorHints)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const NameSubstitutions substitutions = config.substitutionsOf(supplierId);
    for (auto it = substitutions.cbegin(); it != substitutions.cend(); ++it) {
        addText(hash, it.key());
        addText(hash, it.value());
    }
    hash.addData(QByteArrayView("\x1d", 1));
    addList(hash, config.supplierPrefixes.value(supplierId));
    addList(hash, config.independentBottlers);
    addList(hash, config.knownDistilleries);
    for (auto it = config.distilleryAliases.cbegin(); it != config.distilleryAliases.cend(); ++it) {
        addText(hash, it.key());
        addList(hash, it.value());
    }
    hash.addData(QByteArrayView("\x1d", 1));
    addList(hash, vendorHints);
    // Taken to UTC so that one instant gives the same text whatever time zone it was held in.
    const QString time = cachedAt ? cachedAt->toUTC().toString(Qt::ISODateWithMs) : QString();
    // Sixteen hex digits are the first 8 of SHA-1's 20 bytes.
    return kStampVersion + time + u'|' + QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace ravelin
