#pragma once

#include "models/online_store/catalogue.h"
#include "models/pricing/advent_set.h"

#include <QList>
#include <QString>

#include <optional>

// The bottles a gift set can be filled from, found again at every keystroke of the
// picker. What does not change while typing (the lowered titles, the size found in
// them, the stock, the prices) is worked out once per catalogue.
namespace ravelin::pricing {

enum class AdventPriceBasis { selling, cost };

struct AdventPickerCandidate {
    ProductRecord product;
    const ProductVariant* variant = nullptr; // held by product
    std::optional<qint64> sizeCl;
    qint64 stock = 0;
};

class AdventPickerIndex {
public:
    AdventPickerIndex() = default;
    // For shop bottles, the catalogue's products that are not bar products by the
    // built-in identity, without bottles known to be under 70 cl; for bar shots, the
    // bar products. Ordered by product title.
    AdventPickerIndex(const Catalogue& products, AdventSource source);

    qsizetype size() const { return entries_.size(); }
    // The candidates in the band (both bounds included; a variant without the price
    // is out once a bound is set) whose lowered "product title variant title" holds
    // every word of the search.
    QList<AdventPickerCandidate> candidates(const QString& search, AdventPriceBasis basis,
        std::optional<double> min, std::optional<double> max) const;

private:
    struct Entry {
        AdventPickerCandidate candidate;
        QString lowered;
        std::optional<double> selling;
        std::optional<double> cost;
    };
    QList<Entry> entries_;
};

// The new line for a picked candidate: a shop bottle keeps its size.
AdventSetLine adventLineFor(const AdventPickerCandidate& candidate, AdventSource source);

} // namespace ravelin::pricing
