#include "providers/suppliers/supplier_suggestions_provider.h"

#include "platform/background.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/value_releaser.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "providers/value_releaser_provider.h"
#include "state/provider_container.h"

#include <QCryptographicHash>

#include <algorithm>

namespace ravelin {

namespace {

const QString kSuggestionsBox = QStringLiteral("suggestion_cache");

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

bool needsSuggestion(const SupplierProduct& row) { return !row.archived && !hasText(row.shopifyProductId) && !row.notStocked; }

// What of the vocabulary shop titles are parsed with: suppliers' words and prefixes
// are only for their own rows.
MappingConfig forShopTitles(MappingConfig config)
{
    config.supplierPrefixes.clear();
    config.supplierSubstitutions.clear();
    return config;
}

const state::Provider<MappingConfig> shopTitleVocabularyProvider(
    QStringLiteral("shopTitleVocabularyProvider"), [](state::Ref& ref) { return forShopTitles(ref.watch(mappingConfigProvider)); });

QString digestOf(const QSet<QString>& ids)
{
    QStringList sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& id : std::as_const(sorted)) {
        hash.addData(id.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

} // namespace

const state::FutureProvider<std::shared_ptr<const ParsedShopifyVariants>> parsedShopifyVariantsProvider(
    QStringLiteral("parsedShopifyVariantsProvider"),
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<const ParsedShopifyVariants>> {
        const state::AsyncValue<Catalogue> products = ref.watch(allProductsCachedProvider);
        ParsedShopifyVariants::Source source{ref.watch(productsCachedAtProvider), products.isData()};
        const MappingConfig config = ref.watch(shopTitleVocabularyProvider);
        // Parsed with the vocabulary as read, never with the built-in one it stands in for.
        const bool read = ref.watch(mappingConfigReadProvider);
        const std::optional<Catalogue> catalogue = read ? products.value() : std::nullopt;
        return [](std::optional<Catalogue> catalogue, MappingConfig config,
                   ParsedShopifyVariants::Source source) -> QCoro::Task<std::shared_ptr<const ParsedShopifyVariants>> {
            if (!catalogue)
                co_return std::shared_ptr<const ParsedShopifyVariants>();
            auto parse = [products = *catalogue, config = std::move(config), source] {
                ParsedShopifyVariants parsed = preParseShopifyProducts(products, config);
                parsed.source = source;
                return std::make_shared<const ParsedShopifyVariants>(std::move(parsed));
            };
            co_return co_await platform::runInBackground(std::move(parse));
        }(catalogue, config, std::move(source));
    });

const state::Provider<std::shared_ptr<SuggestionCache>> suggestionCacheProvider(
    QStringLiteral("suggestionCacheProvider"), [](state::Ref& ref) -> std::shared_ptr<SuggestionCache> {
        platform::Box box = ref.watch(boxStoreProvider)->box(kSuggestionsBox);
        if (!box.isOpen())
            return nullptr;
        return std::make_shared<SuggestionCache>(std::move(box));
    });

const state::Family<state::Provider<QStringList>, QString> supplierVendorHintsProvider(
    QStringLiteral("supplierVendorHintsProvider"),
    [](state::Ref& ref, const QString& supplierId) { return vendorHintsOf(ref.watch(suppliersProvider), supplierId); });

const state::Family<state::NotifierProvider<SupplierSuggestionsNotifier>, QString> supplierSuggestionsProvider(
    QStringLiteral("supplierSuggestionsProvider"),
    [](state::Ref& ref, const QString& supplierId) {
        return std::make_unique<SupplierSuggestionsNotifier>(supplierId, ref.read(valueReleaserProvider));
    });

const state::Family<state::NotifierProvider<SuggestionsMatchingNotifier>, QString> suggestionsMatchingProvider(
    QStringLiteral("suggestionsMatchingProvider"),
    [](state::Ref&, const QString&) { return std::make_unique<SuggestionsMatchingNotifier>(); });

SupplierSuggestionsNotifier::Suggestions SupplierSuggestionsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    rows_ = ref.watch(supplierCatalogueProvider);
    cache_ = ref.watch(suggestionCacheProvider);
    vendorHints_ = ref.watch(supplierVendorHintsProvider(supplierId_));
    config_ = ref.watch(mappingConfigProvider);
    const state::AsyncValue<std::shared_ptr<const ParsedShopifyVariants>> parsed = ref.watch(parsedShopifyVariantsProvider);
    // While the variants are parsed again (another catalogue or vocabulary), or those
    // of the catalogue before stand in for the one being read, nothing is matched.
    parsed_ = parsed.isData() ? parsed.valueOr(nullptr) : nullptr;
    if (parsed_ && (!parsed_->source.current || parsed_->config() != forShopTitles(config_)))
        parsed_ = nullptr;
    replanWanted_ = true;
    if (parsed_) {
        const QString stamp = suggestionStamp(parsed_->source.cachedAt, config_, supplierId_, vendorHints_);
        if (stamp != stamp_) {
            // What was found was found in another catalogue, with other names or hints.
            const bool shownBefore = !stamp_.isEmpty();
            stamp_ = stamp;
            if (shownBefore) {
                forgetRun();
                return {};
            }
        }
    }
    // The suggestions of rows that no longer need one go at once; the rest of the
    // change is planned on the thread pool.
    const Suggestions& shown = state();
    if (shown.isEmpty())
        return shown;
    Suggestions next = shown;
    qsizetype kept = 0;
    for (const SupplierProduct& row : std::as_const(rows_)) {
        if (row.supplierId != supplierId_ || !shown.contains(row.id))
            continue;
        if (needsSuggestion(row))
            ++kept;
        else
            next.remove(row.id);
    }
    if (kept != next.size()) {
        // Some rows have left the catalogue.
        QSet<QString> present;
        for (const SupplierProduct& row : std::as_const(rows_)) {
            if (row.supplierId == supplierId_ && needsSuggestion(row) && next.contains(row.id))
                present.insert(row.id);
        }
        next.removeIf([&](const Suggestions::iterator& it) { return !present.contains(it.key()); });
    }
    droppedInBuild_ = next.size() != shown.size();
    return next;
}

void SupplierSuggestionsNotifier::didBuild(state::Ref&)
{
    // The cache follows once the state without them is in place.
    if (std::exchange(droppedInBuild_, false))
        startCacheWrite();
    if (activeGeneration_ != generation_)
        platform::startDetached(matchBatches(generation_), QStringLiteral("supplier-suggestions"));
}

void SupplierSuggestionsNotifier::forgetRun()
{
    ++generation_;
    matched_.clear();
    unmatched_.clear();
    queue_.clear();
    queued_.clear();
    unshown_.clear();
    replanWanted_ = true;
}

SupplierSuggestionsNotifier::Plan SupplierSuggestionsNotifier::planOf(Fields fields)
{
    Plan plan;
    QStringList order;
    for (qsizetype i = 0; i < fields.rows.size(); ++i) {
        const SupplierProduct& row = fields.rows.at(i);
        if (row.supplierId != fields.supplierId)
            continue;
        if (hasText(row.shopifyVariantId))
            plan.taken.insert(*row.shopifyVariantId);
        if (needsSuggestion(row)) {
            plan.wanted.insert(row.id, i);
            order.append(row.id);
        }
    }
    plan.takenDigest = digestOf(plan.taken);
    // Variants mapped or unmapped since the last plan: the rows suggesting one are
    // matched again, and, when one came free, so are the rows that found nothing.
    QSet<QString> changed;
    bool freed = false;
    if (fields.taken) {
        for (const QString& id : std::as_const(*fields.taken)) {
            if (!plan.taken.contains(id)) {
                changed.insert(id);
                freed = true;
            }
        }
        for (const QString& id : std::as_const(plan.taken)) {
            if (!fields.taken->contains(id))
                changed.insert(id);
        }
    }
    if (freed) {
        for (const QString& id : std::as_const(fields.unmatched))
            fields.matched.remove(id);
        fields.unmatched.clear();
    }
    // A row that no longer needs a suggestion is forgotten, so that it is matched again
    // should it need one later.
    fields.matched.removeIf([&](const QString& id) { return !plan.wanted.contains(id); });
    fields.unmatched.removeIf([&](const QString& id) { return !plan.wanted.contains(id); });
    QSet<QString> dropped;
    for (auto it = fields.shown.cbegin(); it != fields.shown.cend(); ++it) {
        if (!plan.wanted.contains(it.key()) || changed.contains(it->variant.id)) {
            dropped.insert(it.key());
            plan.dropped.append(it.key());
            fields.matched.remove(it.key());
        }
    }
    for (const QString& id : std::as_const(order)) {
        const bool shown = fields.shown.contains(id) && !dropped.contains(id);
        if (!shown && !fields.matched.contains(id) && !fields.queued.contains(id)) {
            fields.queue.append(id);
            fields.queued.insert(id);
        }
    }
    plan.rows = std::move(fields.rows);
    plan.matched = std::move(fields.matched);
    plan.unmatched = std::move(fields.unmatched);
    plan.queue = std::move(fields.queue);
    plan.queued = std::move(fields.queued);
    return plan;
}

QCoro::Task<bool> SupplierSuggestionsNotifier::replan(int generation)
{
    QPointer self(this);
    // Held here: a plan no longer wanted is let go after the notifier may have gone.
    const std::shared_ptr<platform::ValueReleaser> releaser = releaser_;
    replanWanted_ = false;
    // What was found and not shown yet counts as shown.
    auto work = [fields = Fields{rows_, supplierId_, state(), taken_, matched_, unmatched_, queue_, queued_},
                    unshown = unshown_]() mutable {
        fields.shown.insert(unshown);
        return planOf(std::move(fields));
    };
    Plan plan = co_await platform::runInBackground(std::move(work));
    if (!self || generation != generation_) {
        releaser->release(std::move(plan));
        co_return false;
    }
    adopt(std::move(plan));
    co_return true;
}

void SupplierSuggestionsNotifier::adopt(Plan plan)
{
    const bool takenChanged = !taken_ || plan.takenDigest != takenDigest_;
    takenDigest_ = plan.takenDigest;
    // The fields replaced are let go off the window: at 50,000 rows that takes a while.
    Plan old;
    old.rows = std::exchange(planRows_, std::move(plan.rows));
    old.wanted = std::exchange(wanted_, std::move(plan.wanted));
    old.taken = std::exchange(taken_, std::move(plan.taken)).value_or(QSet<QString>());
    old.matched = std::exchange(matched_, std::move(plan.matched));
    old.unmatched = std::exchange(unmatched_, std::move(plan.unmatched));
    old.queue = std::exchange(queue_, std::move(plan.queue));
    old.queued = std::exchange(queued_, std::move(plan.queued));
    releaser_->release(std::move(old));
    Suggestions next = state();
    for (const QString& id : std::as_const(plan.dropped)) {
        next.remove(id);
        unshown_.remove(id);
    }
    const bool dropped = next.size() != state().size();
    if (dropped)
        setState(std::move(next));
    if (dropped || takenChanged)
        startCacheWrite();
}

void SupplierSuggestionsNotifier::setMatching(bool matching)
{
    if (container_)
        container_->notifier(suggestionsMatchingProvider(supplierId_)).set(matching);
}

std::optional<ProductMatch> SupplierSuggestionsNotifier::cachedMatch(const QString& rowId) const
{
    if (!cached_)
        return std::nullopt;
    const auto found = cached_->entries.constFind(rowId);
    if (found == cached_->entries.cend() || found->stamp != stamp_ || (taken_ && taken_->contains(found->variantId)))
        return std::nullopt;
    const std::optional<qsizetype> at = parsed_->indexOf(found->variantId);
    if (!at)
        return std::nullopt;
    const ParsedShopifyVariant& variant = parsed_->variants().at(*at);
    if (variant.product->id != found->productId)
        return std::nullopt;
    return ProductMatch{variant.product, variant.variant(), found->confidence, found->score, found->reason};
}

QCoro::Task<> SupplierSuggestionsNotifier::matchBatches(int generation)
{
    QPointer self(this);
    activeGeneration_ = generation;
    bool flagged = false;
    // Found or matched without a result since the run began, and not yet in the cache.
    bool unwritten = false;
    // Ends the run: the flag drops once no run of this notifier is matching.
    const auto finish = [self, generation, &flagged] {
        if (!self)
            return;
        if (self->activeGeneration_ == generation)
            self->activeGeneration_ = -1;
        if (flagged && --self->runs_ == 0)
            self->setMatching(false);
    };
    try {
        if (!cached_ && cache_) {
            const std::shared_ptr<SuggestionCache> cache = cache_;
            SuggestionCache::Stored read;
            // The notifier may be gone once the read ends, failed or not.
            const QString supplierId = supplierId_;
            try {
                read = co_await cache->read(supplierId);
            } catch (const std::exception& e) {
                platform::CrashLog::breadcrumb(
                    QStringLiteral("suggestion_cache read failed for supplier %1: %2").arg(supplierId, errorMessage(e)));
            }
            if (!self)
                co_return;
            if (!cached_)
                cached_ = std::move(read);
        }
        while (self && generation == generation_) {
            if (replanWanted_) {
                if (!co_await replan(generation))
                    break;
                continue;
            }
            if (!parsed_ || queue_.isEmpty())
                break;
            // The cache tells which rows were matched under this stamp with the
            // variants held now, and what they found.
            const bool cachedUnmatched = cached_ && cached_->unmatchedStamp == unmatchedStamp();
            QSet<QString> foundNothing;
            if (cachedUnmatched)
                foundNothing = QSet<QString>(cached_->unmatched.cbegin(), cached_->unmatched.cend());
            Suggestions found;
            bool nothingNew = false;
            MatchJob job{{}, parsed_, config_, vendorHints_, stamp_, taken_.value_or(QSet<QString>())};
            while (!queue_.isEmpty() && job.rows.size() < kBatchSize) {
                const QString id = queue_.takeFirst();
                queued_.remove(id);
                const auto row = wanted_.constFind(id);
                if (row == wanted_.constEnd() || state().contains(id) || matched_.contains(id))
                    continue;
                matched_.insert(id);
                if (std::optional<ProductMatch> match = cachedMatch(id)) {
                    found.insert(id, std::move(*match));
                } else if (foundNothing.contains(id)) {
                    unmatched_.insert(id);
                    nothingNew = true;
                } else {
                    job.rows.append(planRows_.at(*row));
                }
            }
            if (!job.rows.empty()) {
                // Shown while rows are being matched, not while the cache serves them.
                if (!flagged) {
                    flagged = true;
                    if (runs_++ == 0)
                        setMatching(true);
                }
                std::optional<QHash<QString, SuggestionCacheEntry>> entries;
                QString failure;
                // A batch that fails is tried once more on the pool; a second failure
                // ends the run rather than stall the window with it.
                for (int attempt = 0; attempt < 2 && !entries; ++attempt) {
                    try {
                        auto work = [job] { return computeSuggestionsInWorker(job); };
                        entries = co_await platform::runInBackground(std::move(work));
                    } catch (const std::exception& e) {
                        failure = errorMessage(e);
                    }
                    if (!self || generation != generation_)
                        break;
                }
                if (!self || generation != generation_)
                    break;
                if (!entries) {
                    for (const SupplierProduct& row : std::as_const(job.rows))
                        matched_.remove(row.id);
                    platform::CrashLog::record(
                        QStringLiteral("The suggestions of supplier %1 could not be worked out: %2").arg(supplierId_, failure),
                        QString(), QStringLiteral("supplier-suggestions"));
                    break;
                }
                for (const SupplierProduct& row : std::as_const(job.rows)) {
                    const auto entry = entries->constFind(row.id);
                    const std::optional<qsizetype> at
                        = entry == entries->cend() ? std::nullopt : parsed_->indexOf(entry->variantId);
                    if (at) {
                        const ParsedShopifyVariant& variant = parsed_->variants().at(*at);
                        found.insert(row.id, {variant.product, variant.variant(), entry->confidence, entry->score, entry->reason});
                    } else {
                        unmatched_.insert(row.id);
                        nothingNew = true;
                    }
                }
            }
            unwritten = unwritten || nothingNew || !found.isEmpty();
            unshown_.insert(found);
            if (queue_.isEmpty() || !shownAt_.isValid() || shownAt_.elapsed() >= kShowEveryMs)
                showFound();
        }
        if (self && generation == generation_) {
            showFound();
            // Written once for the whole run: each write holds every suggestion.
            if (unwritten)
                startCacheWrite();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void SupplierSuggestionsNotifier::showFound()
{
    // A row changed since it was matched has lost what was found for it.
    unshown_.removeIf([this](const Suggestions::iterator& it) { return !wanted_.contains(it.key()); });
    if (unshown_.isEmpty())
        return;
    shownAt_.start();
    Suggestions next = state();
    next.insert(std::exchange(unshown_, {}));
    setState(std::move(next));
}

void SupplierSuggestionsNotifier::startCacheWrite()
{
    if (!cache_)
        return;
    writeWanted_ = true;
    if (!writing_)
        platform::startDetached(writeCache(), QStringLiteral("suggestion_cache write"));
}

QCoro::Task<> SupplierSuggestionsNotifier::writeCache()
{
    // One write at a time, each of the suggestions as they are when it begins: changes
    // made while one runs are written together by the next.
    QPointer self(this);
    writing_ = true;
    try {
        while (self && writeWanted_ && cache_) {
            writeWanted_ = false;
            const std::shared_ptr<SuggestionCache> cache = cache_;
            co_await cache->write(supplierId_, state(), stamp_, QStringList(unmatched_.cbegin(), unmatched_.cend()),
                unmatchedStamp());
        }
    } catch (...) {
        if (self)
            writing_ = false;
        throw;
    }
    if (self)
        writing_ = false;
}

void SupplierSuggestionsNotifier::confirmMapping(const QString& rowId)
{
    matched_.insert(rowId);
    if (!state().contains(rowId))
        return;
    Suggestions next = state();
    next.remove(rowId);
    setState(std::move(next));
    startCacheWrite();
}

QCoro::Task<> SupplierSuggestionsNotifier::recomputeAll()
{
    QPointer self(this);
    forgetRun();
    const int generation = generation_;
    cached_ = SuggestionCache::Stored();
    setState({});
    // A build meanwhile leaves the matching to this run.
    activeGeneration_ = generation;
    if (cache_) {
        const std::shared_ptr<SuggestionCache> cache = cache_;
        try {
            co_await cache->remove(supplierId_);
        } catch (...) {
            if (self && activeGeneration_ == generation)
                activeGeneration_ = -1;
            throw;
        }
    }
    if (!self || generation != generation_)
        co_return;
    co_await matchBatches(generation);
}

} // namespace ravelin
