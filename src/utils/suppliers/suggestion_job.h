#pragma once

#include "models/suppliers/mapping_config.h"
#include "models/suppliers/suggestion_cache_entry.h"
#include "models/suppliers/supplier_product.h"
#include "utils/suppliers/product_matcher.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ravelin {

// One batch of a supplier's rows to suggest shop variants for, as the background
// worker takes it: plain data, the parsed shop catalogue shared read-only.
struct MatchJob {
    QList<SupplierProduct> rows;
    std::shared_ptr<const ParsedShopifyVariants> variants;
    MappingConfig config;
    QStringList vendorHints;
    QString stamp;
    QSet<QString> takenVariantIds;
};

// The best suggestion of each row of the job that has one (of at most three, none of
// the taken variants), under the job's stamp, by row id. Parses the rows with a
// parser of its own.
QHash<QString, SuggestionCacheEntry> computeSuggestionsInWorker(const MatchJob& job);

// Names what a supplier's suggestions were made from: the way they are worked out,
// the shop catalogue's cache time and a digest of the vocabulary as the supplier's
// rows use it (its substitutions and prefixes, the bottlers, distilleries and
// aliases) and of its vendor hints, so that a change of any of them makes every
// cached suggestion stale.
QString suggestionStamp(const std::optional<QDateTime>& cachedAt, const MappingConfig& config, const QString& supplierId,
    const QStringList& vendorHints);

} // namespace ravelin
