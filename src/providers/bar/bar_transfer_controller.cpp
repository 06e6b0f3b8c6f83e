/*
 * Moves bottles from shop stock to bar stock as shots, creates bar products in the store for them,
 * and takes tasting pours off the bar's stock. Both transfer entry points go through runTransfer,
 * which turns the request into a journal entry; runJournaled then carries that entry out, and
 * finishTransfer hands it an entry left open earlier. The journal is the shared memory between
 * runs: an entry is written before the store is asked for a change, so an interrupted transfer or
 * creation can be taken up again under its old id. Transfers report through the controller's state
 * as loading, data or error, while tastings return or throw straight to the caller. Since the
 * controller can be destroyed during a wait, the methods hold a QPointer and check it before
 * touching the state.
 */
#include "providers/bar/bar_transfer_controller.h"

#include "models/pricing/price_label_change.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounting_config_provider.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "platform/ids.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/pricing/price_labels_notifier.h"
#include "services/bar/bar_products.h"
#include "services/bar/bar_tasting.h"
#include "services/bar/bar_transfer_service.h"
#include "services/online_store/inventory_source.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/online_store/store_outcome_unknown.h"
#include "platform/http_client.h"
#include "state/provider_container.h"

#include <QJsonArray>
#include <QPointer>

namespace ravelin {

const state::NotifierProvider<BarTransferController> barTransferControllerProvider(
    QStringLiteral("barTransferControllerProvider"));

namespace {

const QString kNotConnected = QStringLiteral("Shopify is not connected.");
// The journal's kind and step of a new bar product, kept under a fresh id with its title.
const QString kNewBarProductKind = QStringLiteral("newBarProduct");
// Entries are found again by these stored strings, so changing either one would hide the entries
// an earlier run left behind.
const QString kCreateStep = QStringLiteral("create");

const QString kBarLocationMissing = QStringLiteral("The Bar location must be set in Settings first.");

// A location id that is set and not empty.
std::optional<QString> setLocation(std::optional<QString> id)
{
    // Unset and empty are treated alike, so callers need a single check before they use the id.
    return id && !id->isEmpty() ? id : std::nullopt;
}

// Whether the store holds a product of the title that was not there before; if so, it.
QCoro::Task<bool> madeSince(
    std::shared_ptr<ShopifyCatalogueApi> catalogue, QString title, QStringList existing, std::optional<ShopifyProduct>& into)
{
    // With existing ids {a} and a store answer of {a, b}, b is copied out and the result is true.
    // When nothing is new, `into` keeps its old value. It is a reference, so the caller's variable
    // must outlive the wait; the other parameters are copies held by the coroutine.
    for (const ShopifyProduct& product : co_await catalogue->productsTitled(title)) {
        if (!existing.contains(product.id)) {
            into = product;
            co_return true;
        }
    }
    co_return false;
}

QString createdButNot(const QString& title, const QString& what, const QString& failure)
{
    // The three texts go in by one arg call, which replaces all markers in a single pass, so a
    // title that itself contains %2 is left as it is.
    return QStringLiteral("The bar product \"%1\" was created, but %2: %3").arg(title, what, failure);
}

// The stock interface, or kNotConnected without one; fails for application-managed
// stock as the settings held now name it.
std::shared_ptr<InventorySource> stockInterface(state::ProviderContainer& container)
{
    std::shared_ptr<InventorySource> source = container.read(inventorySourceProvider);
    if (!source)
        throw Error(kNotConnected);
    return source;
}

// The new product as the cache keeps it until a download brings the store's record.
ShopifyProduct cachedRecordOf(ShopifyProduct created, const NewBarProduct& made, const BarShotPricing& pricing,
    const QString& barLocationId)
{
    created.tags = made.tags;
    created.descriptionHtml = made.descriptionHtml;
    // A product without variants gets its tags and description and nothing more; otherwise the
    // first variant alone is filled in, as it is the one the transfer uses.
    if (!created.variants.isEmpty()) {
        ProductVariant& variant = created.variants.first();
        variant.price = pricing.shotPriceText();
        variant.unitCost = pricing.perShotCostPounds();
        variant.tracked = true;
        // Replaces whatever levels came with the product by one at the bar, with both figures at
        // zero, because creation brings no stock; the transfer that follows does.
        variant.inventoryLevels = {{barLocationId, QString(), 0, 0}};
    }
    return created;
}

QStringList pointOfSaleAndOnlineStore(const QMap<QString, QString>& publications)
{
    // The map runs from channel name to publication id. Names are compared in lower case and by
    // part, so "Online Store" and "Point of Sale" give their ids while "Wholesale" is passed over.
    // The result is empty if no name matches.
    QStringList ids;
    for (auto channel = publications.begin(); channel != publications.end(); ++channel) {
        const QString name = channel.key().toLower();
        if (name.contains(QLatin1String("point of sale")) || name.contains(QLatin1String("online store")))
            ids.append(channel.value());
    }
    return ids;
}

// Every change of one inventory item in one delta.
QList<StockDelta> mergedByItem(const QList<StockDelta>& deltas)
{
    // Deltas are joined when both item and location agree, and they keep the order in which each
    // pair first appeared. Two variants that share an item at -12 each become one delta of -24.
    QList<StockDelta> merged;
    for (const StockDelta& delta : deltas) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const StockDelta& d) {
            return d.inventoryItemId == delta.inventoryItemId && d.locationId == delta.locationId;
        });
        if (same == merged.end())
            merged.append(delta);
        else
            same->delta += delta.delta;
    }
    return merged;
}

} // namespace

BarTransferController::State BarTransferController::build(state::Ref& ref)
{
    // The other methods reach every provider through this pointer, so build must have run before
    // any of them is called.
    container_ = &ref.container();
    // Data without a pricing means that no transfer has finished yet, which keeps the idle state
    // apart from a result.
    return State::data(std::nullopt);
}

void BarTransferController::downloadCatalogue()
{
    // Started without being awaited, so a finished transfer or tasting does not wait for the
    // download and cannot fail because of it.
    platform::startDetached(container_->notifier(productsProvider).downloadAll(), QStringLiteral("bar-transfer-catalogue"));
}

// Checks the settings, plans the transfer and picks the journal entry to run. It throws on failure
// and leaves it to the caller to set the data or error state.
QCoro::Task<BarShotPricing> BarTransferController::runTransfer(
    QString barProductId, ProductVariant barVariant, ProductVariant bottleVariant, qint64 bottles, int sizeCl)
{
    state::ProviderContainer& container = *container_;
    const std::optional<QString> shop = setLocation(container.notifier(shopLocationIdProvider).ensureLoaded());
    const std::optional<QString> bar = setLocation(container.notifier(barLocationIdProvider).ensureLoaded());
    if (!shop || !bar)
        throw Error(QStringLiteral("Shop and Bar locations must be set in Settings first."));
    // Called for its exception alone: without a usable stock source the transfer stops here,
    // before the state turns to loading and before anything is journaled.
    stockInterface(container);
    setState(State::loading());
    const AccountingConfig settings = co_await container.notifier(accountingConfigProvider).loaded();
    const BarTransferPlan plan = BarTransferService::plan(std::move(barProductId), barVariant, bottleVariant, bottles,
        settings.barPricing, sizeCl, *shop, *bar);
    // The same transfer asked for again while one is unfinished finishes that one.
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    std::optional<OperationEntry> entry;
    // Entries are matched by comparing the whole stored plan with the new one, so a different
    // bottle count or shot size makes a separate transfer. If several open entries match, the last
    // one listed is taken.
    for (const OperationEntry& open : journal->entriesOf(BarTransferPlan::kJournalKind)) {
        if (open.isOpen() && BarTransferPlan::fromJson(open.inputs) == plan)
            entry = open;
    }
    // A matching open entry keeps its id and recorded steps; a new id is drawn only when there is
    // none.
    if (!entry)
        entry = plan.newEntry(platform::uuidV4(), container.read(clockProvider)());
    co_return co_await runJournaled(*std::move(entry));
}

// Runs one entry from where its steps stand and settles it in the journal: finished on success,
// forgotten if nothing outside was reached, otherwise kept open with the failure's text. The
// failure is then rethrown to the caller.
QCoro::Task<BarShotPricing> BarTransferController::runJournaled(OperationEntry entry)
{
    QPointer self(this);
    state::ProviderContainer& container = *container_;
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    // Read again: the stock source is one of the settings just loaded.
    const BarTransferService service(stockInterface(container));
    OperationEntry last = entry;
    // The service reports each step through this. `last` is set before the write starts, so the
    // failure branch below judges by the newest step even if that write is what failed.
    const auto record = [journal, &last](OperationEntry now) {
        last = now;
        return journal->write(std::move(now));
    };
    // C++ does not allow co_await inside a catch block, so the exception is carried out of it and
    // the journal is updated afterwards.
    std::exception_ptr failure;
    BarShotPricing pricing;
    try {
        // A resumed entry may still hold the text of its previous failure. It is cleared and the
        // entry written before the service runs, so a program that ends midway leaves an open
        // entry to find.
        entry.problem.reset();
        co_await journal->write(entry);
        pricing = co_await service.run(entry, record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // With nothing changed outside there is nothing to resume, so the entry is dropped and a
        // later request starts afresh. Otherwise it stays open, and finishTransfer or the same
        // request can pick it up.
        if (!last.reachedOutside()) {
            co_await journal->forget(last.kind, last.id);
        } else {
            last.problem = errorMessage(failure);
            co_await journal->write(last);
        }
        std::rethrow_exception(failure);
    }
    co_await journal->finish(last);
    if (self)
        self->downloadCatalogue();
    co_return pricing;
}

QCoro::Task<> BarTransferController::finishTransfer(QString id)
{
    QPointer self(this);
    const std::optional<OperationEntry> entry =
        container_->read(operationJournalProvider)->find(BarTransferPlan::kJournalKind, id);
    // An unknown id or an entry already closed is ignored without touching the state, so asking
    // twice for the same transfer does not run it twice.
    if (!entry || !entry->isOpen())
        co_return;
    try {
        setState(State::loading());
        const BarShotPricing pricing = co_await runJournaled(*entry);
        if (self)
            self->setState(State::data(pricing));
    } catch (const std::exception& e) {
        if (self)
            self->setState(self->state().withError(errorMessage(e)));
    }
}

// Turns failures into the error state and an empty result, so a caller sees no std::exception from
// it. The pricing is returned even if the controller has gone meanwhile.
QCoro::Task<std::optional<BarShotPricing>> BarTransferController::transfer(
    QString barProductId, ProductVariant barVariant, ProductVariant bottleVariant, qint64 bottles, int sizeCl)
{
    QPointer self(this);
    try {
        const BarShotPricing pricing = co_await runTransfer(
            std::move(barProductId), std::move(barVariant), std::move(bottleVariant), bottles, sizeCl);
        if (self)
            self->setState(State::data(pricing));
        co_return pricing;
    } catch (const std::exception& e) {
        if (self)
            self->setState(self->state().withError(errorMessage(e)));
    }
    co_return std::nullopt;
}

QCoro::Task<> BarTransferController::createAndTransfer(ShopifyProduct bottle, ProductVariant bottleVariant,
    qint64 bottles, bool newProduct, std::optional<ShopifyProduct> barProduct, std::optional<ProductVariant> barVariant,
    int sizeCl)
{
    QPointer self(this);
    std::optional<QString> created;
    try {
        // For a new product the passed bar product and variant are overwritten; otherwise both
        // must be given. The bottle can be moved away here, but its variant is passed as a copy
        // because the transfer below still needs it.
        if (newProduct) {
            setState(State::loading());
            barProduct = co_await createBarProduct(std::move(bottle), bottleVariant, sizeCl);
            // Set once creation has fully succeeded. Errors thrown inside createBarProduct after
            // the product exists already say so, and leaving this empty keeps them from being
            // wrapped a second time.
            created = barProduct->title;
            barVariant = barProduct->variants.isEmpty() ? std::nullopt : std::optional(barProduct->variants.first());
        }
        if (!barProduct || !barVariant)
            throw Error(QStringLiteral("No bar product selected."));
        // runTransfer is a member call, so it must not start on a destroyed controller. The new
        // product then stays in the store without a transfer.
        if (!self)
            co_return;
        const BarShotPricing pricing =
            co_await runTransfer(barProduct->id, *barVariant, std::move(bottleVariant), bottles, sizeCl);
        if (self)
            self->setState(State::data(pricing));
    } catch (const std::exception& e) {
        // A failure after the stock moved says so itself; any other moved nothing.
        const bool moved = dynamic_cast<const StockMovedError*>(&e) != nullptr;
        const QString failure = created
            ? createdButNot(*created, moved ? QStringLiteral("its transfer did not finish") : QStringLiteral("no stock moved"),
                  errorMessage(e))
            : errorMessage(e);
        if (self)
            self->setState(self->state().withError(failure));
    }
}

// Creates the product at most once per title across lost answers and restarts. It looks for an
// earlier attempt, notes which products of the title exist, journals the step as unknown, sends
// the request, and looks again if the answer is lost. Comparing against the noted ids keeps an
// older product of the same title from being taken for the new one.
QCoro::Task<ShopifyProduct> BarTransferController::createJournaled(
    std::shared_ptr<ShopifyCatalogueApi> catalogue, NewBarProduct made, QStringList stockedAt, NewProductExtras extras)
{
    state::ProviderContainer& container = *container_;
    const std::shared_ptr<OperationJournal> journal = container.read(operationJournalProvider);
    const LostAnswerPauses pauses = container.read(lostAnswerPausesProvider);
    const auto clock = container.read(clockProvider);
    const QString title = made.title;
    // A product of the title that was not there before the attempt is the one it made.
    const auto found = [catalogue, title](QStringList existing, std::optional<ShopifyProduct>& into) {
        // The function returned here writes its find through `into`, so the variable given must
        // live until the wait ends; `before` does, as a local of this coroutine.
        return std::function<QCoro::Task<bool>()>(
            [catalogue, title, existing, &into] { return madeSince(catalogue, title, existing, into); });
    };
    // These are the ids noted before the first attempt. A fresh list would already include a
    // product made by a lost request, and that product would then not be recognised as new.
    const auto existingOf = [](const OperationEntry& entry) {
        QStringList ids;
        for (const QJsonValue& id : entry.inputs.value(QLatin1String("existing")).toArray())
            ids.append(id.toString());
        return ids;
    };
    // An earlier attempt whose answer was lost may have made it: looked for first. One
    // that made it lately (the program ended before its transfer) gives it again.
    std::optional<OperationEntry> entry;
    std::optional<QString> madeLately;
    for (const OperationEntry& earlier : journal->entriesOf(kNewBarProductKind)) {
        if (earlier.inputs.value(QLatin1String("title")).toString() != title)
            continue;
        // An open entry takes precedence over a finished one, and among several of the same kind
        // the last listed counts.
        if (earlier.isOpen())
            entry = earlier;
        else if (earlier.state == OperationEntry::State::done)
            madeLately = earlier.step(kCreateStep).produced.value(QLatin1String("productId")).toString();
    }
    // The remembered id is checked against the store, so a product deleted since leads to a new
    // creation. If it is still there, createBarProduct goes on with its remaining steps for it.
    if (!entry && madeLately) {
        for (const ShopifyProduct& product : co_await catalogue->productsTitled(title)) {
            if (product.id == *madeLately)
                co_return product;
        }
    }
    std::optional<ShopifyProduct> before;
    if (entry) {
        // Named before the wait: g++ 12 destroys a capturing lambda of a co_await twice.
        const std::function<QCoro::Task<bool>()> read = found(existingOf(*entry), before);
        // The outcome is read from `before`: filled if the product came into view, still empty if
        // it did not and has to be requested again.
        co_await readAfterLostAnswer(pauses, entry->step(kCreateStep).unknownSince, clock(), read);
    }
    if (!entry) {
        QJsonArray existing;
        // Must be taken before the request is sent. If the store had {a} and later shows {a, b}, b
        // is the product this attempt made.
        for (const ShopifyProduct& product : co_await catalogue->productsTitled(title))
            existing.append(product.id);
        entry = OperationEntry{kNewBarProductKind, platform::uuidV4(), QStringLiteral("New bar product ") + title, clock(),
            clock(), QJsonObject{{"title", title}, {"existing", existing}}};
    }
    if (!before) {
        // Written as unknown ahead of the request: if the program ends before the answer, the next
        // call for this title finds the open entry and searches first. When the product was
        // already found, the step is left as it stands.
        entry->setStep(OperationStep{kCreateStep, OperationStep::Outcome::unknown, clock()});
        co_await journal->write(*entry);
    }
    std::exception_ptr failure;
    std::optional<ShopifyProduct> product;
    try {
        product = co_await catalogue->createProduct(made.cost, stockedAt, made.price, made.productType,
            ShopifyProduct::kActive, made.title, NewBarProduct::kUnitSize, made.vendor, extras, before);
    } catch (...) {
        failure = std::current_exception();
    }
    // A definite refusal is not searched for, since it made nothing. Nor is there a search when
    // the product was known before the call.
    if (failure && !before && outcomeUnknown(failure)) {
        // The answer was lost: the product may be there, still coming into view.
        const std::function<QCoro::Task<bool>()> read = found(existingOf(*entry), before);
        co_await readAfterLostAnswer(pauses, entry->step(kCreateStep).unknownSince, clock(), read);
        if (before) {
            failure = nullptr;
            // The arguments match the first call except the last, which now holds the product that
            // was found.
            product = co_await catalogue->createProduct(made.cost, stockedAt, made.price, made.productType,
                ShopifyProduct::kActive, made.title, NewBarProduct::kUnitSize, made.vendor, extras, before);
        }
    }
    if (failure) {
        // Forgotten only when the store surely made nothing. If the product was found or the
        // outcome is still unknown, the entry stays open with its problem text, and the next call
        // for the title resumes it.
        if (!before && !outcomeUnknown(failure)) {
            co_await journal->forget(entry->kind, entry->id);
        } else {
            entry->problem = errorMessage(failure);
            co_await journal->write(*entry);
        }
        std::rethrow_exception(failure);
    }
    // The id stored here is what a later call reads as madeLately.
    entry->setStep(OperationStep{kCreateStep, OperationStep::Outcome::done, std::nullopt, QJsonObject{{"productId", product->id}}});
    co_await journal->finish(*entry);
    co_return *std::move(product);
}

// Creates the bar product and sets it up in order: cache, stock location, publication, shelf
// label. Failing to restrict the stock or queue the label throws with the product already made;
// repeating the call can get that product back through the journal and try those steps again.
QCoro::Task<ShopifyProduct> BarTransferController::createBarProduct(
    ShopifyProduct bottle, ProductVariant bottleVariant, int sizeCl)
{
    state::ProviderContainer& container = *container_;
    // The later steps use the container rather than the controller, so it is the container's
    // lifetime that is watched across the waits.
    QPointer<state::ProviderContainer> alive(&container);
    const std::shared_ptr<ShopifyCatalogueApi> catalogue = container.read(shopifyCatalogueApiProvider);
    const std::shared_ptr<ShopifyInventoryApi> inventory = container.read(shopifyInventoryApiProvider);
    if (!catalogue || !inventory)
        throw Error(kNotConnected);
    const std::optional<QString> bar = setLocation(container.notifier(barLocationIdProvider).ensureLoaded());
    if (!bar)
        throw Error(kBarLocationMissing);
    const AccountingConfig settings = co_await container.notifier(accountingConfigProvider).loaded();
    const BarShotPricing pricing = computeBarShot(bottleVariant, settings.barPricing, sizeCl);
    const NewBarProduct made = barProductFrom(bottle, pricing);

    // Built before the co_await: GCC 12 cannot keep a braced list's array in the
    // coroutine's frame, and destroys a braced temporary of a co_await twice.
    const QStringList stockedAt{*bar};
    NewProductExtras extras;
    extras.descriptionHtml = made.descriptionHtml;
    extras.tags = made.tags;
    extras.templateSuffix = NewBarProduct::kTemplateSuffix;
    ShopifyProduct product = co_await createJournaled(catalogue, made, stockedAt, extras);
    if (!alive)
        co_return product;
    // Done before the steps that may throw, so the cache knows the product even when one of them
    // fails.
    container.notifier(productsProvider).addProductLocally(cachedRecordOf(product, made, pricing, *bar));

    const std::optional<ProductVariant> variant =
        product.variants.isEmpty() ? std::nullopt : std::optional(product.variants.first());
    // Without an inventory item id there is nothing to restrict, and creation simply continues.
    if (variant && !variant->inventoryItemId.isEmpty()) {
        try {
            co_await inventory->restrictInventoryToLocation(variant->inventoryItemId, *bar);
        } catch (const std::exception& e) {
            throw Error(createdButNot(product.title, QStringLiteral("its stock could not be kept to the bar"), errorMessage(e)));
        }
    }
    try {
        const QMap<QString, QString> channels = co_await catalogue->getPublications();
        const QStringList publications = pointOfSaleAndOnlineStore(channels);
        co_await catalogue->publishProduct(product.id, publications);
    } catch (const std::exception& e) {
        // Creation goes on: the product can be published in the online store by hand.
        platform::CrashLog::record(createdButNot(product.title, QStringLiteral("it was not published"), errorMessage(e)),
            QString(), QStringLiteral("bar-product-publish"));
    }
    if (variant && alive) {
        // A named list for the same reason as stockedAt: a braced temporary must stay out of the
        // co_await expression.
        const QList<PriceLabelChange> label{PriceLabelChange::createForNewProduct(product.title, product.id,
            variant->id, QString(), NewBarProduct::kSupplierName, made.price, container.read(clockProvider)())};
        try {
            co_await container.notifier(priceLabelsProvider).createFromRrpUpdates(label);
        } catch (const std::exception& e) {
            throw Error(createdButNot(product.title, QStringLiteral("its shelf label was not queued"), errorMessage(e)));
        }
    }
    co_return product;
}

// Takes a tasting's shots off each chosen variant at the bar and returns the shots per variant,
// not the sum. It leaves the controller's state alone; bad input and store failures are thrown to
// the caller.
QCoro::Task<qint64> BarTransferController::recordTasting(QList<ProductVariant> variants, qint64 people)
{
    if (variants.isEmpty())
        throw Error(QStringLiteral("Select at least one bottle."));
    if (people < 1)
        throw Error(QStringLiteral("Enter the number of people tasting."));
    QPointer self(this);
    state::ProviderContainer& container = *container_;
    const std::optional<QString> bar = setLocation(container.notifier(barLocationIdProvider).ensureLoaded());
    if (!bar)
        throw Error(kBarLocationMissing);
    stockInterface(container);
    const AccountingConfig settings = co_await container.notifier(accountingConfigProvider).loaded();
    // Read again after the wait, because the settings loaded there can name a different stock
    // source than the check above saw.
    const std::shared_ptr<InventorySource> source = stockInterface(container);
    const double rate = settings.tastingShotsPerPerson;
    const qint64 shots = tastingShots(people, rate);
    // At least one person is certain by now, so a count below one is put down to the rate in the
    // settings.
    if (shots < 1)
        throw Error(QStringLiteral("Set the shots poured per person in the accounting settings first."));
    QList<StockDelta> deltas;
    // The shots are not shared out among the variants: with 12 shots and two bottles, each gets a
    // delta of -12.
    for (const ProductVariant& variant : variants)
        deltas.append({-shots, variant.inventoryItemId, *bar});
    const QList<StockDelta> merged = mergedByItem(deltas);
    const QString reference = tastingReference(people, rate, shots);
    // All variants go in one call, after merging, so the same item and location does not appear
    // twice in it.
    co_await source->adjustDeltas(merged, reference, QStringLiteral("correction"));
    if (self)
        self->downloadCatalogue();
    co_return shots;
}

} // namespace ravelin
