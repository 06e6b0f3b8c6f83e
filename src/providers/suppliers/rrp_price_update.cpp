#include "providers/suppliers/rrp_price_update.h"

#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/pricing/price_labels_notifier.h"
#include "providers/suppliers/suppliers_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/pricing/pricing_table.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace ravelin::suppliers {

namespace {

double priceOf(const ProductVariant& variant)
{
    bool ok = false;
    const double price = variant.price.toDouble(&ok);
    return ok && std::isfinite(price) ? price : 0;
}

QString counted(int n, const char* noun)
{
    return QString::number(n) + u' ' + QLatin1String(noun) + (n == 1 ? QString() : QStringLiteral("s"));
}

QString supplierNameOf(state::ProviderContainer& container, const QString& supplierId)
{
    for (const Supplier& supplier : container.notifier(suppliersProvider).state()) {
        if (supplier.id == supplierId)
            return supplier.name;
    }
    return {};
}

// The lines by product, in the order each product first comes.
QList<QList<const RrpUpdateLine*>> byProduct(const QList<RrpUpdateLine>& lines)
{
    QList<QList<const RrpUpdateLine*>> groups;
    QHash<QString, qsizetype> groupOf;
    for (const RrpUpdateLine& line : lines) {
        auto it = groupOf.constFind(line.product->id);
        if (it == groupOf.constEnd()) {
            it = groupOf.insert(line.product->id, groups.size());
            groups.append(QList<const RrpUpdateLine*>());
        }
        groups[*it].append(&line);
    }
    return groups;
}

} // namespace

QList<RrpUpdateLine> rrpUpdateLines(const QList<SupplierProduct>& rows, const Catalogue& products)
{
    QHash<QString, ProductRecord> byId;
    byId.reserve(products.size());
    for (const ProductRecord& product : products)
        byId.insert(product->id, product);
    QList<RrpUpdateLine> lines;
    QHash<QString, qsizetype> lineOfVariant;
    for (const SupplierProduct& row : rows) {
        if (!row.rrp || !std::isfinite(*row.rrp) || pence::fromPounds(*row.rrp) < pricing::kLowestPricePence
            || !row.shopifyProductId || !row.shopifyVariantId)
            continue;
        const ProductRecord product = byId.value(*row.shopifyProductId);
        if (!product)
            continue;
        const auto variant = std::find_if(product->variants.cbegin(), product->variants.cend(),
            [&](const ProductVariant& v) { return v.id == *row.shopifyVariantId; });
        if (variant == product->variants.cend())
            continue;
        RrpUpdateLine line{priceOf(*variant), product, row, *variant};
        const auto held = lineOfVariant.constFind(variant->id);
        if (held == lineOfVariant.constEnd()) {
            lineOfVariant.insert(variant->id, lines.size());
            lines.append(std::move(line));
        } else {
            lines[*held] = std::move(line);
        }
    }
    return lines;
}

QString rrpUpdatedMessage(int prices, int labels)
{
    return counted(prices, "price") + QStringLiteral(" updated. ") + counted(labels, "label") +
        QStringLiteral(" queued.");
}

QString RrpUpdateOutcome::message() const
{
    if (!failure)
        return rrpUpdatedMessage(pricesUpdated, labelsQueued);
    QString text = QStringLiteral("Error updating prices: ") + *failure;
    if (pricesUpdated > 0)
        text += QStringLiteral(" (") + rrpUpdatedMessage(pricesUpdated, labelsQueued) + u')';
    return text;
}

QCoro::Task<RrpUpdateOutcome> applyRrpPrices(
    state::ProviderContainer& container, QString supplierId, QList<RrpUpdateLine> lines, PriceUpdateMode mode)
{
    RrpUpdateOutcome outcome;
    const std::shared_ptr<ShopifyCatalogueApi> catalogue = container.read(shopifyCatalogueApiProvider);
    if (!catalogue) {
        outcome.failure = PriceLabelsNotifier::kNotConnectedMessage;
        co_return outcome;
    }
    const bool sellAt = mode == PriceUpdateMode::sellAtRrp;

    // One product at a time, so a failure part-way still knows what the store took.
    QList<const RrpUpdateLine*> taken;
    for (const QList<const RrpUpdateLine*>& product : byProduct(lines)) {
        QList<PriceUpdate> updates;
        for (const RrpUpdateLine* line : product) {
            const QString rrp = money::decimals(pence::fromPounds(*line->row.rrp));
            updates.append({line->product->id, line->variant.id, sellAt ? std::optional(rrp) : std::nullopt,
                sellAt ? std::nullopt : std::optional(rrp), sellAt});
        }
        try {
            co_await catalogue->updateVariantPrices(updates);
        } catch (...) {
            outcome.failure = errorMessage(std::current_exception());
            break;
        }
        taken.append(product);
    }
    if (taken.isEmpty())
        co_return outcome;

    QList<PricePatch> patches;
    QList<PriceLabelChange> labels;
    const QString supplierName = supplierNameOf(container, supplierId);
    const QDateTime now = container.read(clockProvider)();
    for (const RrpUpdateLine* line : taken) {
        const QString rrp = money::decimals(pence::fromPounds(*line->row.rrp));
        patches.append(
            {line->variant.id, sellAt ? std::optional(rrp) : std::nullopt, sellAt ? std::nullopt : std::optional(rrp), sellAt});
        const std::optional<QString> variantTitle = line->variant.title == ProductVariant::kDefaultTitle
            ? std::nullopt
            : std::optional(line->variant.title);
        labels.append(PriceLabelChange::create(supplierId, supplierName, line->product->id, line->variant.id,
            line->product->title, line->oldPrice, *line->row.rrp, mode, now, variantTitle));
    }
    outcome.pricesUpdated = int(taken.size());
    container.notifier(productsProvider).patchVariantPrices(patches);
    try {
        co_await container.notifier(priceLabelsProvider).createFromRrpUpdates(labels);
        outcome.labelsQueued = int(labels.size());
    } catch (...) {
        const QString labelFailure = errorMessage(std::current_exception());
        outcome.failure = outcome.failure ? *outcome.failure + QStringLiteral("; the labels were not queued: ") + labelFailure
                                          : labelFailure;
    }
    co_return outcome;
}

} // namespace ravelin::suppliers
