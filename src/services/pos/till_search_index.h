#pragma once

#include "models/online_store/catalogue.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ravelin {

// Whether a till line or product belongs to the bar by its title: lower-cased, it
// holds the fixed text "brindle's bar" (the configured bar identity is not asked).
bool isTillBarTitle(const QString& title);

// A product's stock at the till: at the bar location when its title, lower-cased,
// holds "brindle's bar", else at the shop location; unknown (none) when that location
// is not set or no variant is tracked; otherwise the sum of every variant's available
// quantity there.
std::optional<qint64> tillStockCount(const ShopifyProduct& product, const std::optional<QString>& shopLocationId,
    const std::optional<QString>& barLocationId);

// The till's product search over one catalogue: a product is found when its title in
// lower case contains the search text in lower case (as typed, not trimmed), and, for
// in-stock only, when its stock count is unknown or at least 1. Results are rows of
// `products()` in catalogue order, the same a walk over the list would give.
//
// Every one-, two- and three-code-unit fragment of each lower-cased title is listed
// with the rows holding it (three-unit ones with where in the title they start), so a
// search of up to three units is one list, and a longer one intersects the lists of
// the three-unit fragments covering it, rarest first, keeping only the rows where they
// sit at the needle's distances. Built once per catalogue, off the UI thread; a search
// then costs the rows it looks at.
class TillSearchIndex {
public:
    TillSearchIndex() = default;
    TillSearchIndex(Catalogue products, std::optional<QString> shopLocationId, std::optional<QString> barLocationId);

    // The index of `products`, this index's catalogue with some records replaced and
    // the same locations: only the replaced rows' stock counts are worked out again,
    // and the rest is shared with this index. None when the rows no longer line up or a
    // title changed, which needs a new index.
    std::optional<TillSearchIndex> patched(Catalogue products) const;

    const Catalogue& products() const { return products_; }
    const std::optional<QString>& shopLocationId() const { return shopLocationId_; }
    const std::optional<QString>& barLocationId() const { return barLocationId_; }
    // The stock count of the product at a row (`tillStockCount`).
    std::optional<qint64> stockCount(int row) const { return stock_[size_t(row)]; }

    std::vector<int> search(const QString& text, bool inStockOnly) const;

private:
    // A row holding a three-unit fragment, with a bit for each unit of its title where
    // the fragment starts (every bit for a title too long to place).
    struct Posting {
        int row = 0;
        quint64 starts = 0;
    };

    static quint64 fragmentKey(const QChar* units, qsizetype length);
    static void keepPlaced(std::vector<Posting>& candidates, const std::vector<Posting>& list, qsizetype offset);
    const std::vector<int>* rowsHolding(const QChar* units, qsizetype length) const;
    const std::vector<Posting>* placesOf(const QChar* units) const;
    bool placedExactly(int row) const;
    bool shown(int row, bool inStockOnly) const;

    Catalogue products_;
    std::optional<QString> shopLocationId_;
    std::optional<QString> barLocationId_;
    bool titleHolds(int row, QStringView needle) const;

    QString titles_; // every title lower-cased, one after another
    QList<qsizetype> titleStarts_; // where each row's title begins in `titles_`, and the end
    std::vector<std::optional<qint64>> stock_;
    QHash<quint64, std::vector<int>> fragments_; // one and two units
    QHash<quint64, std::vector<Posting>> fragments3_;
};

} // namespace ravelin
