#include "services/pos/till_search_index.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace ravelin {

namespace {

constexpr qsizetype kLongestFragment = 3;
// Where a three-unit fragment starts is kept as one bit a place for titles up to this
// long; a longer title's fragments may start anywhere, and its title is checked.
constexpr qsizetype kPlacedTitle = 64;
// A needle longer than this is placed by its first fragments only, and every row left
// has its title checked.
constexpr qsizetype kPlacedNeedle = 48;
// Below this many rows, checking the titles costs less than another intersection.
constexpr size_t kFewCandidates = 24;

} // namespace

// Keeps the candidates that `list` also holds with the fragment `offset` units further
// on, and only the starts where it is: a merge when the two are of like size, else a
// binary search from the last place found. Both are in row order.
void TillSearchIndex::keepPlaced(std::vector<Posting>& candidates, const std::vector<Posting>& list, qsizetype offset)
{
    auto kept = candidates.begin();
    auto in = list.begin();
    const bool merge = list.size() < candidates.size() * 8;
    for (const Posting& candidate : candidates) {
        if (merge) {
            while (in != list.end() && in->row < candidate.row)
                ++in;
        } else {
            in = std::lower_bound(
                in, list.end(), candidate.row, [](const Posting& posting, int row) { return posting.row < row; });
        }
        if (in == list.end())
            break;
        if (in->row != candidate.row)
            continue;
        const quint64 starts = candidate.starts & (in->starts >> offset);
        if (starts != 0)
            *kept++ = {candidate.row, starts};
    }
    candidates.erase(kept, candidates.end());
}

namespace {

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
    titleStarts_.reserve(products_.size() + 1);
    stock_.reserve(size_t(products_.size()));
    for (int row = 0; row < int(products_.size()); ++row) {
        const ShopifyProduct& product = *products_[row];
        const QString title = product.title.toLower();
        titleStarts_.append(titles_.size());
        titles_.append(title);
        stock_.push_back(tillStockCount(product, shopLocationId_, barLocationId_));
        for (qsizetype at = 0; at < title.size(); ++at) {
            for (qsizetype length = 1; length < kLongestFragment && at + length <= title.size(); ++length) {
                std::vector<int>& rows = fragments_[fragmentKey(title.constData() + at, length)];
                if (rows.empty() || rows.back() != row)
                    rows.push_back(row);
            }
            if (at + kLongestFragment > title.size())
                continue;
            const quint64 start = title.size() > kPlacedTitle ? ~quint64(0) : quint64(1) << at;
            std::vector<Posting>& postings = fragments3_[fragmentKey(title.constData() + at, kLongestFragment)];
            if (postings.empty() || postings.back().row != row)
                postings.push_back({row, start});
            else
                postings.back().starts |= start;
        }
    }
    titleStarts_.append(titles_.size());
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

const std::vector<TillSearchIndex::Posting>* TillSearchIndex::placesOf(const QChar* units) const
{
    const auto found = fragments3_.constFind(fragmentKey(units, kLongestFragment));
    return found == fragments3_.cend() ? nullptr : &*found;
}

bool TillSearchIndex::placedExactly(int row) const
{
    return titleStarts_[row + 1] - titleStarts_[row] <= kPlacedTitle;
}

bool TillSearchIndex::titleHolds(int row, QStringView needle) const
{
    // The same as the title's contains(needle) for a needle of two units or more: each
    // place holding the needle's first unit is compared with the rest of it.
    const QChar* at = titles_.constData() + titleStarts_[row];
    const QChar* const lastStart = titles_.constData() + titleStarts_[row + 1] - needle.size();
    const QChar first = needle.front();
    const auto restBytes = size_t(needle.size() - 1) * sizeof(QChar);
    for (; at <= lastStart; ++at) {
        if (*at == first && std::memcmp(at + 1, needle.data() + 1, restBytes) == 0)
            return true;
    }
    return false;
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
    if (needle.size() < kLongestFragment) {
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
    // A title holds the needle where it holds each of the needle's three-unit fragments
    // at their distance from the first: the fragments starting every three units and the
    // last one cover the needle. Their lists are intersected rarest first, keeping the
    // starts that still fit, until few rows are left; a row is then checked by its title
    // only when the intersection stopped early or its title is too long to place.
    const bool placed = needle.size() <= kPlacedNeedle;
    std::vector<std::pair<const std::vector<Posting>*, qsizetype>> lists;
    const auto addFragment = [&](qsizetype offset) {
        const std::vector<Posting>* postings = placesOf(needle.constData() + offset);
        lists.emplace_back(postings, offset);
        return postings != nullptr;
    };
    for (qsizetype offset = 0; offset + kLongestFragment <= needle.size() && offset < kPlacedNeedle;
         offset += kLongestFragment) {
        if (!addFragment(offset))
            return found;
    }
    const qsizetype lastOffset = needle.size() - kLongestFragment;
    if (placed && lastOffset % kLongestFragment != 0 && !addFragment(lastOffset))
        return found;
    std::ranges::sort(lists, {}, [](const auto& list) { return list.first->size(); });
    std::vector<Posting> candidates;
    candidates.reserve(lists.front().first->size());
    for (const Posting& posting : *lists.front().first) {
        if (const quint64 starts = posting.starts >> lists.front().second)
            candidates.push_back({posting.row, starts});
    }
    auto list = lists.begin() + 1;
    for (; list != lists.end() && candidates.size() > kFewCandidates; ++list)
        keepPlaced(candidates, *list->first, list->second);
    const bool complete = placed && list == lists.end();
    found.reserve(candidates.size());
    for (const Posting& candidate : candidates) {
        const int row = candidate.row;
        if (shown(row, inStockOnly) && ((complete && placedExactly(row)) || titleHolds(row, needle)))
            found.push_back(row);
    }
    return found;
}

} // namespace ravelin
