#pragma once

#include "models/suppliers/mapping_config.h"
#include "models/suppliers/supplier_product.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/suppliers/product_matcher.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class SuggestionCache;

// Every cached shop variant parsed for matching, worked out on the thread pool once per
// change of the cached catalogue; none while the catalogue has not been read.
extern const state::FutureProvider<std::shared_ptr<const ParsedShopifyVariants>> parsedShopifyVariantsProvider;

// The device's cache of suggestions; none while its box is not open.
extern const state::Provider<std::shared_ptr<SuggestionCache>> suggestionCacheProvider;

// Whether a batch of one supplier's suggestions is being worked out.
class SuggestionsMatchingNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref&) override { return false; }
    void set(bool matching) { setState(matching); }
};

// The best suggestion (of any confidence) for each of one supplier's catalogue rows that
// is not archived, has no shop product and is not marked not stocked, by row id. The
// suggestions of the cache come first (those made with the supplier's substitutions as
// they are now, for a variant the catalogue still has); the other rows are matched on
// the thread pool in batches of 300, each batch shown and cached when done. A row that
// no longer needs a suggestion loses it when the catalogue changes, and a new one is
// matched. Matching waits until the shop variants have been parsed.
class SupplierSuggestionsNotifier : public state::Notifier<QHash<QString, ProductMatch>> {
    Q_OBJECT
public:
    using Suggestions = QHash<QString, ProductMatch>;
    static constexpr qsizetype kBatchSize = 300;

    explicit SupplierSuggestionsNotifier(QString supplierId) : supplierId_(std::move(supplierId)) {}

    Suggestions build(state::Ref& ref) override;

    // Drops the row's suggestion, here and in the cache.
    void confirmMapping(const QString& rowId);
    // Drops the supplier's cached suggestions and all shown, and matches every row
    // again; completes when every batch is done.
    QCoro::Task<> recomputeAll();

    // The stamp of the suggestions matched with these substitutions.
    static QString stampOf(const NameSubstitutions& substitutions);

protected:
    void didBuild(state::Ref& ref) override;

private:
    void enqueueMissing();
    // Matches the queued rows, a batch at a time, until the queue is empty or a
    // recompute begins a new generation.
    QCoro::Task<> matchBatches(int generation);
    void setMatching(bool matching);
    void startCacheWrite();

    QString supplierId_;
    QPointer<state::ProviderContainer> container_;
    std::shared_ptr<SuggestionCache> cache_;
    std::shared_ptr<const ParsedShopifyVariants> parsed_;
    MappingConfig config_;
    QString stamp_;
    // The catalogue as last built from; the rows that need a suggestion, by id (their
    // places in it), and their ids in catalogue order.
    QList<SupplierProduct> rows_;
    QHash<QString, qsizetype> wanted_;
    QStringList wantedOrder_;
    // Rows matched (with or without a result) since the last recompute.
    QSet<QString> matched_;
    QStringList queue_;
    QSet<QString> queued_;
    std::optional<QHash<QString, SuggestionCacheEntry>> cached_;
    int generation_ = 0;
    // The generation whose run goes on (-1: none), and how many runs go on.
    int activeGeneration_ = -1;
    int runs_ = 0;
};

extern const state::Family<state::NotifierProvider<SupplierSuggestionsNotifier>, QString> supplierSuggestionsProvider;
extern const state::Family<state::NotifierProvider<SuggestionsMatchingNotifier>, QString> suggestionsMatchingProvider;

} // namespace ravelin
