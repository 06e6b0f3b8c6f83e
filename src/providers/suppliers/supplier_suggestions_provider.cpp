#include "providers/suppliers/supplier_suggestions_provider.h"

#include "platform/background.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/release_in_background.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "services/suppliers/suggestion_cache.h"
#include "state/provider_container.h"

#include <QCryptographicHash>

namespace ravelin {

namespace {

const QString kSuggestionsBox = QStringLiteral("suggestion_cache");
// Names the way suggestions are worked out, so that the cache of another way is not read.
const QString kMatcherName = QStringLiteral("words-1");

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

bool needsSuggestion(const SupplierProduct& row) { return !row.archived && !hasText(row.shopifyProductId) && !row.notStocked; }

} // namespace

const state::FutureProvider<std::shared_ptr<const ParsedShopifyVariants>> parsedShopifyVariantsProvider(
    QStringLiteral("parsedShopifyVariantsProvider"),
    [](state::Ref& ref) -> QCoro::Task<std::shared_ptr<const ParsedShopifyVariants>> {
        const state::AsyncValue<Catalogue> products = ref.watch(allProductsCachedProvider);
        const std::optional<Catalogue> catalogue = products.value();
        return [](std::optional<Catalogue> catalogue) -> QCoro::Task<std::shared_ptr<const ParsedShopifyVariants>> {
            if (!catalogue)
                co_return std::shared_ptr<const ParsedShopifyVariants>();
            auto parse = [products = *catalogue] { return std::make_shared<const ParsedShopifyVariants>(products); };
            co_return co_await platform::runInBackground(std::move(parse));
        }(catalogue);
    });

const state::Provider<std::shared_ptr<SuggestionCache>> suggestionCacheProvider(
    QStringLiteral("suggestionCacheProvider"), [](state::Ref& ref) -> std::shared_ptr<SuggestionCache> {
        platform::Box box = ref.watch(boxStoreProvider)->box(kSuggestionsBox);
        if (!box.isOpen())
            return nullptr;
        return std::make_shared<SuggestionCache>(std::move(box));
    });

const state::Family<state::NotifierProvider<SupplierSuggestionsNotifier>, QString> supplierSuggestionsProvider(
    QStringLiteral("supplierSuggestionsProvider"),
    [](state::Ref&, const QString& supplierId) { return std::make_unique<SupplierSuggestionsNotifier>(supplierId); });

const state::Family<state::NotifierProvider<SuggestionsMatchingNotifier>, QString> suggestionsMatchingProvider(
    QStringLiteral("suggestionsMatchingProvider"),
    [](state::Ref&, const QString&) { return std::make_unique<SuggestionsMatchingNotifier>(); });

QString SupplierSuggestionsNotifier::stampOf(const NameSubstitutions& substitutions)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const auto& [from, to] : substitutions) {
        hash.addData(from.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
        hash.addData(to.toUtf8());
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return kMatcherName + u'/' + QString::fromLatin1(hash.result().toHex().left(12));
}

SupplierSuggestionsNotifier::Suggestions SupplierSuggestionsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    rows_ = ref.watch(supplierCatalogueProvider);
    cache_ = ref.watch(suggestionCacheProvider);
    const state::AsyncValue<std::shared_ptr<const ParsedShopifyVariants>> parsed = ref.watch(parsedShopifyVariantsProvider);
    parsed_ = parsed.valueOr(nullptr);
    config_ = ref.watch(mappingConfigProvider);
    stamp_ = stampOf(config_.substitutionsOf(supplierId_));
    replanWanted_ = true;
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
    return next;
}

void SupplierSuggestionsNotifier::didBuild(state::Ref&)
{
    if (activeGeneration_ != generation_)
        platform::startDetached(matchBatches(generation_), QStringLiteral("supplier-suggestions"));
}

SupplierSuggestionsNotifier::Plan SupplierSuggestionsNotifier::planOf(QList<SupplierProduct> rows, QString supplierId,
    Suggestions shown, QSet<QString> matched, QStringList queue, QSet<QString> queued,
    std::optional<QHash<QString, SuggestionCacheEntry>> cached)
{
    Plan plan;
    QStringList order;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SupplierProduct& row = rows.at(i);
        if (row.supplierId == supplierId && needsSuggestion(row)) {
            plan.wanted.insert(row.id, i);
            order.append(row.id);
        }
    }
    // A row that no longer needs a suggestion is forgotten, so that it is matched again
    // should it need one later.
    matched.removeIf([&](const QString& id) { return !plan.wanted.contains(id); });
    if (cached)
        cached->removeIf([&](const auto& it) { return !plan.wanted.contains(it.key()); });
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (!plan.wanted.contains(it.key()))
            plan.dropped.append(it.key());
    }
    for (const QString& id : std::as_const(order)) {
        if (!shown.contains(id) && !matched.contains(id) && !queued.contains(id)) {
            queue.append(id);
            queued.insert(id);
        }
    }
    plan.rows = std::move(rows);
    plan.matched = std::move(matched);
    plan.queue = std::move(queue);
    plan.queued = std::move(queued);
    plan.cached = std::move(cached);
    return plan;
}

QCoro::Task<bool> SupplierSuggestionsNotifier::replan(int generation)
{
    QPointer self(this);
    replanWanted_ = false;
    auto work = [rows = rows_, supplierId = supplierId_, shown = state(), matched = matched_, queue = queue_,
                    queued = queued_, cached = cached_]() mutable {
        return planOf(std::move(rows), std::move(supplierId), std::move(shown), std::move(matched), std::move(queue),
            std::move(queued), std::move(cached));
    };
    Plan plan = co_await platform::runInBackground(std::move(work));
    if (!self || generation != generation_) {
        platform::releaseInBackground(std::move(plan));
        co_return false;
    }
    adopt(std::move(plan));
    co_return true;
}

void SupplierSuggestionsNotifier::adopt(Plan plan)
{
    // The fields replaced are freed on the thread pool: at 50,000 rows that takes a while.
    Plan old{std::exchange(planRows_, std::move(plan.rows)), std::exchange(wanted_, std::move(plan.wanted)),
        std::exchange(matched_, std::move(plan.matched)), std::exchange(queue_, std::move(plan.queue)),
        std::exchange(queued_, std::move(plan.queued)), std::exchange(cached_, std::move(plan.cached)), {}};
    platform::releaseInBackground(std::move(old));
    Suggestions next = state();
    for (const QString& id : std::as_const(plan.dropped))
        next.remove(id);
    if (next.size() != state().size()) {
        setState(std::move(next));
        startCacheWrite();
    }
}

void SupplierSuggestionsNotifier::setMatching(bool matching)
{
    if (container_)
        container_->notifier(suggestionsMatchingProvider(supplierId_)).set(matching);
}

QCoro::Task<> SupplierSuggestionsNotifier::matchBatches(int generation)
{
    QPointer self(this);
    activeGeneration_ = generation;
    bool flagged = false;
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
            // The notifier may be gone once the read ends, failed or not.
            const QString supplierId = supplierId_;
            QHash<QString, SuggestionCacheEntry> read;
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
            if (!flagged) {
                flagged = true;
                if (runs_++ == 0)
                    setMatching(true);
            }
            Suggestions found;
            QList<qsizetype> toMatch;
            while (!queue_.isEmpty() && toMatch.size() < kBatchSize) {
                const QString id = queue_.takeFirst();
                queued_.remove(id);
                const auto row = wanted_.constFind(id);
                if (row == wanted_.constEnd() || state().contains(id) || matched_.contains(id))
                    continue;
                matched_.insert(id);
                const SuggestionCacheEntry entry = cached_ ? cached_->value(id) : SuggestionCacheEntry();
                const std::optional<qsizetype> at = entry.stamp == stamp_ ? parsed_->indexOf(entry.variantId) : std::nullopt;
                if (at && parsed_->variants().at(*at).product->id == entry.productId) {
                    const ParsedShopifyVariant& variant = parsed_->variants().at(*at);
                    found.insert(id, {variant.product, variant.variant(), entry.confidence, entry.score, entry.reason});
                } else {
                    toMatch.append(*row);
                }
            }
            if (!toMatch.isEmpty()) {
                auto work = [parsed = parsed_, config = config_, rows = planRows_, at = std::move(toMatch)] {
                    const RowMatcher matcher(*parsed, config);
                    Suggestions out;
                    for (const qsizetype i : at) {
                        const QList<ProductMatch> best = matcher.suggest(rows.at(i), {}, 1);
                        if (!best.isEmpty())
                            out.insert(rows.at(i).id, best.first());
                    }
                    return out;
                };
                Suggestions matched = co_await platform::runInBackground(std::move(work));
                if (!self || generation != generation_)
                    break;
                found.insert(matched);
            }
            unshown_.insert(found);
            if (queue_.isEmpty() || !shownAt_.isValid() || shownAt_.elapsed() >= kShowEveryMs)
                showFound();
        }
        if (self && generation == generation_)
            showFound();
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
    startCacheWrite();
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
    // One write at a time, each of the suggestions as they are when it begins: a run of
    // batches rewrites the cache as often as it can keep up, not once per batch.
    QPointer self(this);
    writing_ = true;
    try {
        while (self && writeWanted_ && cache_) {
            writeWanted_ = false;
            const std::shared_ptr<SuggestionCache> cache = cache_;
            co_await cache->write(supplierId_, state(), stamp_);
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
    const int generation = ++generation_;
    matched_.clear();
    queue_.clear();
    queued_.clear();
    unshown_.clear();
    cached_ = QHash<QString, SuggestionCacheEntry>();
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
    replanWanted_ = true;
    co_await matchBatches(generation);
}

} // namespace ravelin
