#include "utils/stock/report_catalogue.h"

#include "utils/stock/overstock_target.h"
#include "utils/stock/report_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ravelin {

namespace {

// A month of each of overstockTarget's two seasons.
constexpr int kSummerMonth = 6;
constexpr int kChristmasMonth = 12;

// Each title's place in the titles' order, equal titles sharing one.
std::vector<int> titleRanks(const FoldedTitles& titles, qsizetype count)
{
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&titles](int a, int b) { return titles.compare(a, b) < 0; });
    std::vector<int> ranks(static_cast<size_t>(count));
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && titles.compare(order[i - 1], order[i]) != 0)
            ++rank;
        ranks[size_t(order[i])] = rank;
    }
    return ranks;
}

} // namespace

ReportCatalogue reportCatalogueOf(Catalogue products, const BarIdentity& barIdentity)
{
    const BarMatcher matcher(barIdentity);
    ReportCatalogue keyed;
    keyed.bar.reserve(size_t(products.size()));
    keyed.firstVariant.reserve(size_t(products.size()) + 1);
    qsizetype variants = 0;
    for (const ProductRecord& product : products) {
        keyed.firstVariant.push_back(variants);
        variants += product->variants.size();
    }
    keyed.firstVariant.push_back(variants);
    keyed.stock.reserve(size_t(variants));
    keyed.price.reserve(size_t(variants));
    keyed.unitCost.reserve(size_t(variants));
    keyed.target.reserve(size_t(variants));
    keyed.christmasTarget.reserve(size_t(variants));
    FoldedTitles productTitles;
    FoldedTitles shownTitles;
    productTitles.reserve(products.size(), products.size() * 24);
    shownTitles.reserve(variants, variants * 32);
    for (int p = 0; p < products.size(); ++p) {
        const ProductRecord& product = products.at(p);
        productTitles.add(product->title);
        keyed.bar.push_back(matcher.isBarProduct(product->tags, product->title));
        for (int v = 0; v < product->variants.size(); ++v) {
            const ProductVariant& variant = product->variants.at(v);
            addStockVariantTitle(shownTitles, *product, variant);
            qint64 stock = 0;
            for (const InventoryLevel& level : variant.inventoryLevels)
                stock += level.available;
            keyed.stock.push_back(stock);
            bool parsed = false;
            const double price = reportDecimal(variant.price, &parsed);
            keyed.price.push_back(parsed && std::isfinite(price) ? std::optional(price) : std::nullopt);
            keyed.unitCost.push_back(variant.unitCost);
            keyed.target.push_back(overstockTarget(*product, variant, kSummerMonth));
            keyed.christmasTarget.push_back(overstockTarget(*product, variant, kChristmasMonth));
            if (!variant.unitCost || *variant.unitCost <= 0)
                keyed.costMissing.push_back({p, v});
        }
    }
    keyed.productTitleRank = titleRanks(productTitles, products.size());
    keyed.variantTitleRank = titleRanks(shownTitles, variants);
    keyed.products = std::move(products);
    return keyed;
}

} // namespace ravelin
