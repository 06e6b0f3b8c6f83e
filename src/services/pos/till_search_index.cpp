#include "services/pos/till_search_index.h"

#include <algorithm>
#include <numeric>

namespace ravelin {

namespace {

constexpr qsizetype kLongestFragment = 3;

bool isSet(const std::optional<QString>& id) { return id && !id->isEmpty(); }

} // namespace

bool isTillBarTitle(const QString& title) { return title.toLower().contains(QLatin1String("brindle's bar")); }

std::optional<qint64> tillStockCount(const ShopifyProduct& product, const std::optional<QString>& shopLocationId,
    const std::optional<QString>& barLocationId)
{
    const std::optional<QString>& location = isTillBarTitle(product.title) ? barLocationId : shopLocationId;
    if (!isSet(location))
        return std::nullopt;
    if (std::ranges::none_of(product.variants, &ProductVariant::tracked))
        return std::nullopt;
    return product.totalAvailableAt(*location);
}

TillSearchIndex::TillSearchIndex(
    Catalogue products, std::optional<QString> shopLocationId, std::optional<QString> barLocationId)
    : products_(std::move(products))
    , shopLocationId_(std::move(shopLocationId))
    , barLocationId_(std::move(barLocationId))
{
    titles_.reserve(products_.size());
    stock_.reserve(size_t(products_.size()));
    for (int row = 0; row < int(products_.size()); ++row) {
        const ShopifyProduct& product = *products_[row];
        titles_.append(product.title.toLower());
        stock_.push_back(tillStockCount(product, shopLocationId_, barLocationId_));
        const QString& title = titles_.back();
        for (qsizetype at = 0; at < title.size(); ++at) {
            for (qsizetype length = 1; length <= kLongestFragment && at + length <= title.size(); ++length) {
                std::vector<int>& rows = fragments_[fragmentKey(title.constData() + at, length)];
                if (rows.empty() || rows.back() != row)
                    rows.push_back(row);
            }
        }
    }
}

std::optional<TillSearchIndex> TillSearchIndex::patched(Catalogue products) const
{
    if (products.size() != products_.size())
        return std::nullopt;
    TillSearchIndex next(*this);
    next.products_ = std::move(products);
    for (int row = 0; row < int(next.products_.size()); ++row) {
        const ProductRecord& record = next.products_[row];
        if (record == products_[row])
            continue;
        if (record->title != products_[row]->title)
            return std::nullopt;
        next.stock_[size_t(row)] = tillStockCount(*record, shopLocationId_, barLocationId_);
    }
    return next;
}

quint64 TillSearchIndex::fragmentKey(const QChar* units, qsizetype length)
{
    quint64 key = quint64(length) << 48;
    for (qsizetype i = 0; i < length; ++i)
        key |= quint64(units[i].unicode()) << (16 * (length - 1 - i));
    return key;
}

const std::vector<int>* TillSearchIndex::rowsHolding(const QChar* units, qsizetype length) const
{
    const auto found = fragments_.constFind(fragmentKey(units, length));
    return found == fragments_.cend() ? nullptr : &*found;
}

bool TillSearchIndex::shown(int row, bool inStockOnly) const
{
    if (!inStockOnly)
        return true;
    const std::optional<qint64>& count = stock_[size_t(row)];
    return !count || *count >= 1;
}

std::vector<int> TillSearchIndex::search(const QString& text, bool inStockOnly) const
{
    const QString needle = text.toLower();
    std::vector<int> found;
    if (needle.isEmpty()) {
        if (!inStockOnly) {
            found.resize(size_t(products_.size()));
            std::iota(found.begin(), found.end(), 0);
            return found;
        }
        found.reserve(size_t(products_.size()));
        for (int row = 0; row < int(products_.size()); ++row) {
            if (shown(row, true))
                found.push_back(row);
        }
        return found;
    }
    if (needle.size() <= kLongestFragment) {
        // Every row listed under the whole needle holds it.
        const std::vector<int>* rows = rowsHolding(needle.constData(), needle.size());
        if (!rows)
            return found;
        if (!inStockOnly)
            return *rows;
        found.reserve(rows->size());
        std::ranges::copy_if(*rows, std::back_inserter(found), [&](int row) { return shown(row, true); });
        return found;
    }
    // A title holding the needle holds each of its fragments: check the rows of the
    // rarest one.
    const std::vector<int>* rarest = nullptr;
    for (qsizetype at = 0; at + kLongestFragment <= needle.size(); ++at) {
        const std::vector<int>* rows = rowsHolding(needle.constData() + at, kLongestFragment);
        if (!rows)
            return found;
        if (!rarest || rows->size() < rarest->size())
            rarest = rows;
    }
    found.reserve(rarest->size());
    for (const int row : *rarest) {
        if (shown(row, inStockOnly) && titles_[row].contains(needle))
            found.push_back(row);
    }
    return found;
}

} // namespace ravelin
