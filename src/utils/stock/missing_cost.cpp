/*
 * Builds the list of variants without a cost, then counts, filters and sorts it, and reads and
 * words what the user does about them. `buildMissingCostReport` turns each place in the
 * catalogue's `costMissing` list into an item that carries its price, stock, sales, reason and any
 * supplier offer, so the later steps need only the items. `filterMissingCost` and
 * `sortMissingCost` both order through `missingCostOrder`, which sorts light keys that point back
 * to the items. The last functions check a typed cost and write the question and outcome texts for
 * using supplier prices.
 */
#include "utils/stock/missing_cost.h"

#include "utils/cost_estimate.h"
#include "utils/pence.h"
#include "utils/prefetch.h"
#include "utils/radix_order.h"
#include "utils/stock/report_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace ravelin {

namespace {

// An item's key for the sort, with its index: highest first, the absent after every
// present figure; titles by their places in the catalogue.
RadixKey missingCostKeyOf(const MissingCostItem& item, MissingCostSort sort, int index)
{
    // The index travels with the key, so the items themselves need not move during the sort.
    RadixKey key;
    key.index = quint32(index);
    const auto highestFirst = [&key](const auto& figure) {
        // The group keeps an unknown figure apart from a real 0: a variant known to have sold 0
        // comes before one whose sales are unknown.
        key.group = figure ? 0 : 1;
        key.words[0] = figure ? radixHighestFirst(radixWordOf(*figure)) : 0;
    };
    switch (sort) {
    case MissingCostSort::stockDesc:
        // Stock is always present, so it needs no group.
        key.words[0] = radixHighestFirst(radixWordOf(item.stock));
        break;
    case MissingCostSort::soldDesc:
        highestFirst(item.unitsSold);
        break;
    case MissingCostSort::priceDesc:
        highestFirst(item.sellPrice);
        break;
    case MissingCostSort::titleAsc:
        key.words[0] = radixWordOf(qint64(item.titleRank));
        break;
    }
    return key;
}

// The order of the items' indices by the sort, ties by variant id.
void missingCostOrder(const QList<MissingCostItem>& items, std::vector<int>& order, MissingCostSort sort)
{
    // `order` is both input and output: it names the items to sort, which may be a part of the
    // list, and gets the same indices back in sorted order.
    std::vector<RadixKey> keys;
    keys.reserve(order.size());
    for (const int i : order)
        keys.push_back(missingCostKeyOf(items.at(i), sort, i));
    radixOrder(keys);
    const auto sameKey = [](const RadixKey& a, const RadixKey& b) { return a.group == b.group && a.words == b.words; };
    const auto byVariantId = [&items](const RadixKey& a, const RadixKey& b) {
        return items.at(qsizetype(a.index)).variantId() < items.at(qsizetype(b.index)).variantId();
    };
    // Walks the runs of equal keys and sorts each by variant id. With stocks 5, 3, 3 the first run
    // is one item and the second holds two, which their ids put in order. Ties therefore do not
    // depend on the order the items came in.
    for (auto first = keys.begin(); first != keys.end();) {
        const auto end = std::find_if_not(first, keys.end(), [&](const RadixKey& key) { return sameKey(key, *first); });
        std::sort(first, end, byVariantId);
        first = end;
    }
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = int(keys[i].index);
}

bool missingContains(const std::optional<QString>& text, const QString& lowered)
{
    // An absent text never matches. The search must already be lowered, since only the text is
    // lowered here.
    return text && text->toLower().contains(lowered);
}

} // namespace

QString missingCostReasonLabel(MissingCostReason reason)
{
    switch (reason) {
    case MissingCostReason::inStock:
        return QStringLiteral("In stock");
    case MissingCostReason::soldRecently:
        return QStringLiteral("Sold recently");
    case MissingCostReason::dormant:
        break;
    }
    return QStringLiteral("Dormant");
}

QString missingCostSortLabel(MissingCostSort sort)
{
    switch (sort) {
    case MissingCostSort::stockDesc:
        return QStringLiteral("Most stock");
    case MissingCostSort::soldDesc:
        return QStringLiteral("Most sold");
    case MissingCostSort::priceDesc:
        return QStringLiteral("Highest price");
    case MissingCostSort::titleAsc:
        break;
    }
    return QStringLiteral("Name (A–Z)");
}

std::optional<QString> MissingCostItem::variantTitle() const
{
    const QString& title = variant().title;
    // The default title is a placeholder for a product without real variants, so it is reported as
    // no title.
    return title == ProductVariant::kDefaultTitle ? std::nullopt : std::optional(title);
}

QString MissingCostItem::displayTitle() const
{
    return stockVariantTitle(*product, variant());
}

std::optional<double> MissingCostItem::estimatedCost() const
{
    return estimateCostFromPrice(sellPrice, bar, barPricing);
}

QList<MissingCostItem> buildMissingCostReport(const BarPricingConfig& barPricing, const ReportCatalogue& catalogue,
    const VariantSales& sold, const VariantOffers& offers)
{
    QList<MissingCostItem> items;
    items.reserve(qsizetype(catalogue.costMissing.size()));
    // The per-variant columns are flat, product after product: if a product's first variant is at
    // 20, its variant 2 is at 22. The same position reads price, stock, title rank, sales and
    // offers, so `sold` and `offers` must be laid out exactly like the catalogue.
    const auto variantAt = [&catalogue](const ReportCatalogue::Place& place) {
        return size_t(catalogue.firstVariant[size_t(place.product)] + place.variant);
    };
    // What each item shares, its product's record and its supplier's name, lies scattered
    // in memory: it is loaded a few items ahead.
    const std::vector<ReportCatalogue::Place>& places = catalogue.costMissing;
    for (size_t i = 0; i < places.size(); ++i) {
        // Near the end of the list there is nothing that far ahead, and reading on would run past
        // it.
        if (i + size_t(kPrefetchFar) < places.size()) {
            const ReportCatalogue::Place& ahead = places[i + size_t(kPrefetchFar)];
            prefetchUseCount(catalogue.products.at(ahead.product));
            if (const std::optional<CostSuggestion>& suggestion = offers[variantAt(ahead)].suggestion) {
                // Its use count, in the header just before its characters.
                prefetch(reinterpret_cast<const void*>(
                    reinterpret_cast<quintptr>(suggestion->from.constData()) - sizeof(QArrayData)));
            }
        }
        const ReportCatalogue::Place& place = places[i];
        const size_t at = variantAt(place);
        // Made with the bar pricing given, never with a default one built first.
        MissingCostItem item{.product = catalogue.products.at(place.product),
            .variantIndex = place.variant,
            .sellPrice = catalogue.price[at],
            .stock = catalogue.stock[at],
            .unitsSold = sold[at],
            .bar = catalogue.bar[size_t(place.product)],
            .barPricing = barPricing,
            .titleRank = catalogue.variantTitleRank[at]};
        // The first test that holds wins: 3 in stock and 10 sold is in stock, not sold recently.
        // Zero or negative stock goes on to the sales, where an unknown figure counts as 0 and
        // leads to dormant.
        item.reason = item.stock >= 1 ? MissingCostReason::inStock
            : item.unitsSold.value_or(0) >= 1 ? MissingCostReason::soldRecently
                                              : MissingCostReason::dormant;
        if (const std::optional<CostSuggestion>& suggestion = offers[at].suggestion) {
            item.supplierCost = suggestion->cost;
            // An offer without a supplier's name still gives its cost; the name then stays unset
            // rather than empty.
            if (!suggestion->from.isEmpty())
                item.supplierName = suggestion->from;
        }
        items.append(std::move(item));
    }
    return items;
}

int MissingCostTotals::countOf(MissingCostReason reason) const
{
    switch (reason) {
    case MissingCostReason::inStock:
        return inStock;
    case MissingCostReason::soldRecently:
        return soldRecently;
    case MissingCostReason::dormant:
        break;
    }
    return dormant;
}

MissingCostTotals missingCostTotals(const QList<MissingCostItem>& items)
{
    MissingCostTotals totals;
    totals.count = int(items.size());
    for (const MissingCostItem& item : items) {
        // Each item has one reason, so the three counts add up to `count`; `fixable` is counted
        // apart and cuts across them.
        switch (item.reason) {
        case MissingCostReason::inStock:
            ++totals.inStock;
            // An item without a price still counts as in stock but adds no value. Each item is
            // turned into pence before it is added: 3 units at 2.50 add 750.
            if (item.sellPrice)
                totals.shelfValuePence = pence::add(totals.shelfValuePence, pence::fromPounds(*item.sellPrice * double(item.stock)));
            break;
        case MissingCostReason::soldRecently:
            ++totals.soldRecently;
            break;
        case MissingCostReason::dormant:
            ++totals.dormant;
            break;
        }
        if (item.fixable())
            ++totals.fixable;
    }
    return totals;
}

void sortMissingCost(QList<MissingCostItem>& items, MissingCostSort sort)
{
    std::vector<int> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), 0);
    // The order must be settled before the moves below, because the comparison reads the items.
    // Each index occurs once, so no item is read again after it has been moved from.
    missingCostOrder(items, order, sort);
    QList<MissingCostItem> sorted;
    sorted.reserve(items.size());
    for (int i : order)
        sorted.append(std::move(items[i]));
    items = std::move(sorted);
}

QList<MissingCostItem> filterMissingCost(const QList<MissingCostItem>& items, const MissingCostFilter& filter)
{
    // Trimmed first, so a search of spaces alone filters nothing.
    const QString search = filter.search.trimmed().toLower();
    std::vector<int> order;
    order.reserve(size_t(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        const MissingCostItem& item = items.at(i);
        // An empty set of reasons means no filter on the reason, not that nothing passes.
        if (!filter.reasons.isEmpty() && !filter.reasons.contains(item.reason))
            continue;
        if (filter.onlyFixable && !item.fixable())
            continue;
        if (!filter.showBar && item.bar)
            continue;
        // Comes last because it builds and lowers texts for each item, while the tests above only
        // read fields.
        if (!search.isEmpty() && !item.displayTitle().toLower().contains(search) && !missingContains(item.sku(), search)
            && !missingContains(item.barcode(), search))
            continue;
        order.push_back(i);
    }
    // Sorted by index, so each kept item is copied once, into its place.
    missingCostOrder(items, order, filter.sort);
    QList<MissingCostItem> kept;
    kept.reserve(qsizetype(order.size()));
    for (int i : order)
        kept.append(items.at(i));
    return kept;
}

std::optional<double> parseTypedCost(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool point = false;
    bool digit = false;
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('.') && !point)
            point = true;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else
            return std::nullopt;
    }
    // Refuses an empty text and a point alone.
    if (!digit)
        return std::nullopt;
    const double value = trimmed.toDouble();
    // Zero is no cost, and a run of digits too long for a double would become infinite.
    return value > 0 && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

QString suggestionsQuestionTitle(qsizetype count)
{
    // The second argument is the plural ending: 1 gives "1 item", while 0 and 2 give "0 items" and
    // "2 items".
    return QStringLiteral("Use supplier prices for %1 item%2?").arg(count).arg(count == 1 ? "" : "s");
}

QString suggestionsQuestionText(qsizetype count)
{
    return QStringLiteral("Each one gets the cheapest price we hold for it from a supplier price list. This writes the cost "
                          "price to Shopify and affects your margin and profit figures.\n\nItems with no supplier price "
                          "are left alone — there are %1 with a price to use.")
        .arg(count);
}

QString suggestionsOutcomeMessage(qsizetype written, const QStringList& failedTitles)
{
    QString text = QStringLiteral("Set %1 cost price%2").arg(written).arg(written == 1 ? "" : "s");
    if (!failedTitles.isEmpty()) {
        // The count is filled in before the titles are joined on, so a "%1" inside a title is left
        // alone. At most three titles are named: with 5 failures the text gives the number 5, the
        // first three titles and an ellipsis.
        text += QStringLiteral(" — %1 failed: ").arg(failedTitles.size()) + failedTitles.mid(0, 3).join(QStringLiteral(", "));
        if (failedTitles.size() > 3)
            text += QStringLiteral("…");
    }
    return text;
}

} // namespace ravelin
