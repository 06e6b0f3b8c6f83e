#include "services/sales/sale_alert_builder.h"

#include "models/online_store/shopify_product.h"
#include "platform/ids.h"

#include <QRandomGenerator>
#include <QSet>
#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <vector>

namespace ravelin {

CatalogueVariantIndex::CatalogueVariantIndex(Catalogue catalogue, QString shopLocationId)
    : catalogue_(std::move(catalogue)), shopLocationId_(std::move(shopLocationId))
{
    for (const ProductRecord& product : catalogue_) {
        for (const ProductVariant& variant : product->variants) {
            if (!shopStock_.contains(variant.id))
                shopStock_.insert(variant.id, Entry{shopStock_.size(), variant.availableAt(shopLocationId_)});
            if (!variant.inventoryItemId.isEmpty() && !items_.contains(variant.id))
                items_.insert(variant.id, variant.inventoryItemId);
        }
    }
}

bool CatalogueVariantIndex::indexes(const Catalogue& catalogue, const QString& shopLocationId) const
{
    return catalogue.size() == catalogue_.size() && catalogue.constData() == catalogue_.constData()
        && shopLocationId == shopLocationId_;
}

qint64 CatalogueVariantIndex::shopStockOf(const QString& variantId) const
{
    const Entry* entry = find(variantId);
    return entry ? entry->shopStock : -1;
}

const CatalogueVariantIndex::Entry* CatalogueVariantIndex::find(const QString& variantId) const
{
    const auto found = shopStock_.constFind(variantId);
    return found == shopStock_.cend() ? nullptr : &*found;
}

std::optional<QString> CatalogueVariantIndex::inventoryItemOf(const QString& variantId) const
{
    const auto found = items_.constFind(variantId);
    if (found == items_.cend())
        return std::nullopt;
    return *found;
}

QStringList saleVariantIds(const QList<ShopifyOrder>& orders)
{
    qsizetype lines = 0;
    for (const ShopifyOrder& order : orders)
        lines += order.lineItems.size();
    QStringList ids;
    ids.reserve(lines);
    // Views of the orders' own ids: no count of each string to keep.
    QSet<QStringView> met;
    met.reserve(lines);
    for (const ShopifyOrder& order : orders) {
        for (const OrderLineItem& line : order.lineItems) {
            if (!line.variantId)
                continue;
            // One look-up: the set grows only for an id not met before.
            const qsizetype before = met.size();
            met.insert(QStringView(*line.variantId));
            if (met.size() != before)
                ids.append(*line.variantId);
        }
    }
    return ids;
}

namespace {

// The variants an order ships from one location, for its lines one after another. The
// lines mostly come in the order their fulfilment orders list them, so each look-up
// starts just after the last match and is mostly one comparison; a long list is hashed.
class SaleAlertShopVariants {
public:
    SaleAlertShopVariants(const ShopifyOrder& order, const QString& locationId)
    {
        for (const LocationVariants& at : order.locationVariants) {
            if (at.locationId == locationId) {
                for (const QString& id : at.variantIds)
                    ids_.append(QStringView(id));
            }
        }
        if (ids_.size() > kScanned) {
            hashed_ = *order.variantsAtLocation(locationId);
            ids_.clear();
        }
    }

    bool contains(const QString& variantId)
    {
        if (hashed_)
            return hashed_->contains(variantId);
        const qsizetype count = ids_.size();
        for (qsizetype k = 0; k < count; ++k) {
            const qsizetype i = next_ + k < count ? next_ + k : next_ + k - count;
            if (sameVariantId(ids_[i], variantId)) {
                next_ = i + 1 < count ? i + 1 : 0;
                return true;
            }
        }
        return false;
    }

private:
    // Ids of one kind share their length and their start and differ mostly at the end,
    // so the last character is compared before the rest.
    static bool sameVariantId(QStringView listed, const QString& variantId)
    {
        const qsizetype size = listed.size();
        return size == variantId.size() && (size == 0 || (listed[size - 1] == variantId[size - 1] && listed == variantId));
    }

    static constexpr qsizetype kScanned = 64;
    QVarLengthArray<QStringView, kScanned> ids_;
    qsizetype next_ = 0;
    std::optional<QSet<QString>> hashed_;
};

// The pounds an order's total price text reads, 0 when it reads none. A plain decimal
// ("64.50", as the store writes prices) is read directly, giving the same correctly
// rounded value as the general reading, which takes any other text.
double saleAlertTotal(const QString& text)
{
    constexpr qsizetype kLongest = 32;
    const qsizetype size = text.size();
    std::array<char, kLongest> plain{};
    bool digits = size > 0 && size <= kLongest;
    qsizetype point = -1;
    for (qsizetype i = 0; digits && i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && point < 0 && i > 0 && i + 1 < size)
            point = i;
        else if (c < u'0' || c > u'9')
            digits = false;
        plain[size_t(i)] = char(c);
    }
    if (digits) {
        double value = 0;
        const auto [end, error] = std::from_chars(plain.data(), plain.data() + size, value);
        if (error == std::errc() && end == plain.data() + size)
            return value;
    }
    bool parsed = false;
    const double total = text.toDouble(&parsed);
    return parsed ? total : 0.0;
}

// The alert of an order from its shop lines, each line's stock as `stockOf(i, line)`
// gives it for the order's i-th line.
template <typename StockOf>
std::optional<SaleAlert> saleAlertBuilt(const ShopifyOrder& order, const std::optional<QString>& shopLocationId, StockOf stockOf)
{
    std::optional<SaleAlertShopVariants> atShop;
    if (shopLocationId && !order.locationVariants.isEmpty())
        atShop.emplace(order, *shopLocationId);
    QList<SaleAlertItem> items;
    items.reserve(order.lineItems.size());
    for (qsizetype i = 0; i < order.lineItems.size(); ++i) {
        const OrderLineItem& line = order.lineItems[i];
        if (atShop && !(line.variantId && atShop->contains(*line.variantId)))
            continue;
        items.append({line.title, line.variantTitle, line.variantId, line.quantity, stockOf(i, line)});
    }
    if (items.isEmpty())
        return std::nullopt;
    // Alert ids are never stored nor shown, so the quick generator serves.
    return SaleAlert{platform::uuidV4(*QRandomGenerator::global()), order.id, order.name, std::move(items), order.isOnlineSale(), order.createdAt,
        saleAlertTotal(order.totalPrice), false, std::nullopt};
}

} // namespace

std::optional<SaleAlert> saleAlertOf(const ShopifyOrder& order, const std::optional<QString>& shopLocationId,
    const QMap<QString, qint64>& liveStock, const CatalogueVariantIndex& catalogue)
{
    return saleAlertBuilt(order, shopLocationId, [&](qsizetype, const OrderLineItem& line) -> qint64 {
        if (!line.variantId)
            return -1;
        const auto live = liveStock.constFind(*line.variantId);
        if (live != liveStock.cend())
            return *live;
        return shopLocationId ? catalogue.shopStockOf(*line.variantId) : -1;
    });
}

namespace {

constexpr qsizetype kPrefetchedLines = 3;

} // namespace

PolledSaleAlerts polledSaleAlerts(const QList<ShopifyOrder>& orders, const std::function<bool(const QString&)>& seen,
    const std::optional<QString>& shopLocationId, const CatalogueVariantIndex& catalogue)
{
    PolledSaleAlerts polled;
    qsizetype lines = 0;
    for (const ShopifyOrder& order : orders)
        lines += order.lineItems.size();
    polled.variantIds.reserve(lines);
    // Each line's id is looked up once: the catalogue's entry gives both its stock and
    // its place, which marks it met; an id the catalogue lacks is met in a set of views
    // of the orders' own strings.
    std::vector<bool> metInCatalogue(size_t(catalogue.variantCount()), false);
    QSet<QStringView> metElsewhere;
    QVarLengthArray<qint64, 64> stocks;
    for (const ShopifyOrder& order : orders) {
        if (seen(order.id))
            continue;
        const qsizetype count = order.lineItems.size();
        stocks.resize(count);
        for (qsizetype i = 0; i < count; ++i) {
            // The ids' texts lie apart on the heap: the next few are asked for ahead of
            // their look-ups.
            if (i + kPrefetchedLines < count) {
                if (const std::optional<QString>& ahead = order.lineItems[i + kPrefetchedLines].variantId)
                    __builtin_prefetch(ahead->constData());
            }
            const std::optional<QString>& variantId = order.lineItems[i].variantId;
            stocks[i] = -1;
            if (!variantId)
                continue;
            bool first = false;
            if (const CatalogueVariantIndex::Entry* entry = catalogue.find(*variantId)) {
                if (shopLocationId)
                    stocks[i] = entry->shopStock;
                first = !metInCatalogue[size_t(entry->slot)];
                metInCatalogue[size_t(entry->slot)] = true;
            } else {
                const qsizetype before = metElsewhere.size();
                metElsewhere.insert(QStringView(*variantId));
                first = metElsewhere.size() != before;
            }
            if (first)
                polled.variantIds.append(*variantId);
        }
        if (std::optional<SaleAlert> alert = saleAlertBuilt(order, shopLocationId, [&](qsizetype i, const OrderLineItem&) { return stocks[i]; }))
            polled.alerts.append(std::move(*alert));
    }
    return polled;
}

void applyLiveShopStock(QList<SaleAlert>& alerts, const QMap<QString, qint64>& liveStock)
{
    if (liveStock.isEmpty())
        return;
    for (SaleAlert& alert : alerts) {
        for (SaleAlertItem& item : alert.items) {
            if (!item.variantId)
                continue;
            const auto live = liveStock.constFind(*item.variantId);
            if (live != liveStock.cend())
                item.shopStock = *live;
        }
    }
}

void prependSaleAlerts(QList<SaleAlert>& held, QList<SaleAlert> newer)
{
    if (newer.isEmpty())
        return;
    if (held.isDetached()) {
        // Put in front where the held ones lie: a list grown at its front keeps room
        // there, so the held alerts are moved only when it runs out.
        for (qsizetype i = newer.size(); i-- > 0;)
            held.prepend(std::move(newer[i]));
        return;
    }
    newer.reserve(newer.size() + held.size());
    newer.append(std::as_const(held));
    held = std::move(newer);
}

QSet<QString> alertsDismissedBy(const QList<SaleAlert>& alerts, const QSet<QString>& orderIds, const QSet<QString>& leftOut)
{
    QSet<QString> ids;
    for (const SaleAlert& alert : alerts) {
        if (!alert.isDismissed && orderIds.contains(alert.orderId) && !leftOut.contains(alert.orderId))
            ids.insert(alert.id);
    }
    return ids;
}

QSet<QString> fulfilmentAutoDismissOrderIds(const QList<ShopifyOrder>& orders)
{
    QSet<QString> ids;
    for (const ShopifyOrder& order : orders) {
        if (order.displayFulfillmentStatus.compare(QLatin1String("FULFILLED"), Qt::CaseInsensitive) == 0 && order.isOnlineSale())
            ids.insert(order.id);
    }
    return ids;
}

} // namespace ravelin
