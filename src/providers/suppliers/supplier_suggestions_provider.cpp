#include "providers/suppliers/supplier_suggestions_provider.h"

#include "platform/background.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "services/suppliers/suggestion_cache.h"
#include "state/provider_container.h"

#include <QCryptographicHash>

namespace ravelin {

namespace {

const QString kBox = QStringLiteral("suggestion_cache");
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
        platform::Box box = ref.watch(boxStoreProvider)->box(kBox);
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
    wanted_.clear();
    wantedOrder_.clear();
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const SupplierProduct& row = rows_.at(i);
        if (row.supplierId == supplierId_ && needsSuggestion(row)) {
            wanted_.insert(row.id, i);
            wantedOrder_.append(row.id);
        }
    }
    // A row that no longer needs a suggestion is forgotten, so that it is matched again
    // should it need one later.
    matched_.removeIf([this](const QString& id) { return !wanted_.contains(id); });
    if (cached_)
        cached_->removeIf([this](const auto& it) { return !wanted_.contains(it.key()); });
    Suggestions next = state();
    next.removeIf([this](const Suggestions::iterator& it) { return !wanted_.contains(it.key()); });
    return next;
}

void SupplierSuggestionsNotifier::didBuild(state::Ref&)
{
    enqueueMissing();
    if (!queue_.isEmpty() && parsed_ && activeGeneration_ != generation_)
        platform::startDetached(matchBatches(generation_), QStringLiteral("supplier-suggestions"));
}

void SupplierSuggestionsNotifier::enqueueMissing()
{
    for (const QString& id : std::as_const(wantedOrder_)) {
        if (!state().contains(id) && !matched_.contains(id) && !queued_.contains(id)) {
            queue_.append(id);
            queued_.insert(id);
        }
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
    ++runs_;
    setMatching(true);
    // Ends the run: the flag drops once no run of this notifier goes on.
    const auto finish = [self, generation] {
        if (!self)
            return;
        if (self->activeGeneration_ == generation)
            self->activeGeneration_ = -1;
        if (--self->runs_ == 0)
            self->setMatching(false);
    };
    try {
        if (!cached_ && cache_) {
            const std::shared_ptr<SuggestionCache> cache = cache_;
            QHash<QString, SuggestionCacheEntry> read;
            try {
                read = co_await cache->read(supplierId_);
            } catch (const std::exception& e) {
                platform::CrashLog::breadcrumb(QStringLiteral("suggestion_cache read failed for supplier %1: %2")
                                                   .arg(supplierId_, errorMessage(e)));
            }
            if (!self)
                co_return;
            if (!cached_)
                cached_ = std::move(read);
        }
        while (self && generation == generation_ && parsed_ && !queue_.isEmpty()) {
            Suggestions found;
            QList<SupplierProduct> toMatch;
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
                    toMatch.append(rows_.at(*row));
                }
            }
            if (!toMatch.isEmpty()) {
                auto work = [parsed = parsed_, config = config_, rows = toMatch] {
                    const RowMatcher matcher(*parsed, config);
                    Suggestions out;
                    for (const SupplierProduct& row : rows) {
                        const QList<ProductMatch> best = matcher.suggest(row, {}, 1);
                        if (!best.isEmpty())
                            out.insert(row.id, best.first());
                    }
                    return out;
                };
                Suggestions matched = co_await platform::runInBackground(std::move(work));
                if (!self || generation != generation_)
                    break;
                found.insert(matched);
            }
            found.removeIf([&](const Suggestions::iterator& it) { return !self->wanted_.contains(it.key()); });
            if (!found.isEmpty()) {
                Suggestions next = state();
                next.insert(found);
                setState(std::move(next));
                startCacheWrite();
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void SupplierSuggestionsNotifier::startCacheWrite()
{
    if (!cache_)
        return;
    platform::startDetached(cache_->write(supplierId_, state(), stamp_), QStringLiteral("suggestion_cache write"));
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
    cached_ = QHash<QString, SuggestionCacheEntry>();
    setState({});
    if (cache_) {
        const std::shared_ptr<SuggestionCache> cache = cache_;
        co_await cache->remove(supplierId_);
    }
    if (!self || generation != generation_)
        co_return;
    enqueueMissing();
    co_await matchBatches(generation);
}

} // namespace ravelin
