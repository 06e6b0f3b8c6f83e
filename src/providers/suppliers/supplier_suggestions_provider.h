#pragma once

#include "models/suppliers/mapping_config.h"
#include "models/suppliers/suggestion_cache_entry.h"
#include "models/suppliers/supplier_product.h"
#include "services/suppliers/suggestion_cache.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/suppliers/product_matcher.h"
#include "utils/suppliers/suggestion_job.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Every cached shop variant parsed for matching with the vocabulary (all but the
// suppliers' own words and prefixes), worked out on the thread pool once per change of
// either; none while the catalogue or the vocabulary has not been read.
extern const state::FutureProvider<std::shared_ptr<const ParsedShopifyVariants>> parsedShopifyVariantsProvider;

// The device's cache of suggestions; none while its box is not open.
extern const state::Provider<std::shared_ptr<SuggestionCache>> suggestionCacheProvider;

// A supplier's vendor hints (vendorHintsOf), followed.
extern const state::Family<state::Provider<QStringList>, QString> supplierVendorHintsProvider;

// Whether a batch of one supplier's suggestions is being worked out.
class SuggestionsMatchingNotifier : public state::Notifier<bool> {
    Q_OBJECT
public:
    bool build(state::Ref&) override { return false; }
    void set(bool matching) { setState(matching); }
};

// The best suggestion (of any confidence) for each of one supplier's catalogue rows that
// is not archived, has no shop product and is not marked not stocked, by row id, none
// of them a variant one of the supplier's rows is mapped to. The suggestions of the
// cache come first (those of the current stamp, suggestionStamp, for a variant the
// catalogue still has and no row holds), and rows the cache says were matched without
// one under the stamp and the variants held now are not matched again; the other rows
// are matched in the background in batches of 300 (computeSuggestionsInWorker), shown
// together every tenth of a second or so, the cache written once the run of batches
// ends (each write holds every suggestion). A change of the stamp (a new catalogue, another vocabulary) matches every row
// again. When the catalogue changes, a row that no longer needs a suggestion loses it,
// a new one is matched, and so is every row whose suggestion is a variant mapped or
// unmapped meanwhile (and, when a variant was unmapped, every row that had none). Which
// rows need one is worked out on the thread pool, so a change of a large catalogue
// costs the UI thread one light pass. Matching waits until the shop variants have been
// parsed with the vocabulary as read.
class SupplierSuggestionsNotifier : public state::Notifier<QHash<QString, ProductMatch>> {
    Q_OBJECT
public:
    using Suggestions = QHash<QString, ProductMatch>;
    static constexpr qsizetype kBatchSize = 300;

    SupplierSuggestionsNotifier(QString supplierId, std::shared_ptr<platform::ValueReleaser> releaser)
        : supplierId_(std::move(supplierId)), releaser_(std::move(releaser))
    {
    }

    Suggestions build(state::Ref& ref) override;

    // Drops the row's suggestion, here and in the cache.
    void confirmMapping(const QString& rowId);
    // Drops the supplier's cached suggestions and all shown, and matches every row
    // again; completes when every batch is done.
    QCoro::Task<> recomputeAll();

protected:
    void didBuild(state::Ref& ref) override;

private:
    // Which rows of one list need a suggestion, and what the run does next; made on
    // the thread pool from copies of the notifier's fields.
    struct Plan {
        QList<SupplierProduct> rows;
        // The rows that need a suggestion, by id (their places in rows).
        QHash<QString, qsizetype> wanted;
        // The variants the supplier's rows are mapped to, and their digest.
        QSet<QString> taken;
        QString takenDigest;
        // The fields below, those of rows no longer needing a suggestion left out and
        // the rows now needing one queued.
        QSet<QString> matched;
        QSet<QString> unmatched;
        QStringList queue;
        QSet<QString> queued;
        // Rows shown with a suggestion that no longer need one, or whose variant was
        // mapped or unmapped.
        QStringList dropped;
    };
    struct Fields {
        QList<SupplierProduct> rows;
        QString supplierId;
        Suggestions shown;
        std::optional<QSet<QString>> taken;
        QSet<QString> matched;
        QSet<QString> unmatched;
        QStringList queue;
        QSet<QString> queued;
    };
    // The plan of these fields (taken by value: it runs on the thread pool).
    static Plan planOf(Fields fields);

    // Works out which rows need a suggestion, then matches the queued rows a batch at a
    // time, until nothing is queued or a recompute begins a new generation. A change
    // of the catalogue meanwhile is planned again before the next batch.
    QCoro::Task<> matchBatches(int generation);
    // Gives false when the notifier went or a new generation began meanwhile.
    QCoro::Task<bool> replan(int generation);
    void adopt(Plan plan);
    // Forgets every row matched and queued, to match them all again.
    void forgetRun();
    void setMatching(bool matching);
    // Shows what was found since the last time, for the rows that still need it.
    void showFound();
    void startCacheWrite();
    QCoro::Task<> writeCache();
    QString unmatchedStamp() const { return stamp_ + u'|' + takenDigest_; }
    // The cached suggestion of the row, when it still holds.
    std::optional<ProductMatch> cachedMatch(const QString& rowId) const;

    QString supplierId_;
    std::shared_ptr<platform::ValueReleaser> releaser_;
    QPointer<state::ProviderContainer> container_;
    std::shared_ptr<SuggestionCache> cache_;
    std::shared_ptr<const ParsedShopifyVariants> parsed_;
    QStringList vendorHints_;
    MappingConfig config_;
    QString stamp_;
    // The catalogue as last built from.
    QList<SupplierProduct> rows_;
    // The last plan's list, the rows of it that need a suggestion and the variants
    // held (see Plan); none held before the first plan.
    QList<SupplierProduct> planRows_;
    QHash<QString, qsizetype> wanted_;
    std::optional<QSet<QString>> taken_;
    QString takenDigest_;
    // Rows matched (with or without a result) since the last recompute, and those of
    // them without one.
    QSet<QString> matched_;
    QSet<QString> unmatched_;
    QStringList queue_;
    QSet<QString> queued_;
    std::optional<SuggestionCache::Stored> cached_;
    // Found and not yet shown: batches are shown together, at most every kShowEveryMs
    // and when nothing more is queued, so that a large run copies the state seldom.
    static constexpr qint64 kShowEveryMs = 100;
    Suggestions unshown_;
    QElapsedTimer shownAt_;
    // A build since the last plan; the last build dropped suggestions.
    bool replanWanted_ = false;
    bool droppedInBuild_ = false;
    // A cache write goes on; the state changed since it began.
    bool writing_ = false;
    bool writeWanted_ = false;
    int generation_ = 0;
    // The generation whose run goes on (-1: none), and how many runs are matching.
    int activeGeneration_ = -1;
    int runs_ = 0;
};

extern const state::Family<state::NotifierProvider<SupplierSuggestionsNotifier>, QString> supplierSuggestionsProvider;
extern const state::Family<state::NotifierProvider<SuggestionsMatchingNotifier>, QString> suggestionsMatchingProvider;

} // namespace ravelin
