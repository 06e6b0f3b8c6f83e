#include "utils/lookup/find_product_lookup.h"

#include <algorithm>

namespace ravelin::lookup {

namespace {

constexpr QChar kCodeSeparator = u'\n';

QString loweredCode(const std::optional<QString>& code) { return code ? code->trimmed().toLower() : QString(); }

} // namespace

FindProductIndex::FindProductIndex(Catalogue catalogue) : catalogue_(std::move(catalogue))
{
    loweredTitles_.reserve(size_t(catalogue_.size()));
    loweredCodes_.reserve(size_t(catalogue_.size()));
    for (qsizetype p = 0; p < catalogue_.size(); ++p) {
        const ProductRecord& product = catalogue_[p];
        loweredTitles_.push_back(product->title.toLower());
        QString codes;
        for (qsizetype v = 0; v < product->variants.size(); ++v) {
            const ProductVariant& variant = product->variants[v];
            const QString barcode = loweredCode(variant.barcode);
            const QString sku = loweredCode(variant.sku);
            if (!barcode.isEmpty() && !byBarcode_.contains(barcode))
                byBarcode_.insert(barcode, ProductMatch{product, v});
            if (!sku.isEmpty() && !bySku_.contains(sku))
                bySku_.insert(sku, ProductMatch{product, v});
            // The search compares the codes as stored, only lowered.
            codes += variant.barcode.value_or(QString()).toLower() + kCodeSeparator
                + variant.sku.value_or(QString()).toLower() + kCodeSeparator;
        }
        loweredCodes_.push_back(std::move(codes));
    }
}

std::optional<ProductMatch> FindProductIndex::exactCode(const QString& code) const
{
    if (code.isEmpty())
        return std::nullopt;
    if (const auto found = byBarcode_.constFind(code); found != byBarcode_.constEnd())
        return *found;
    if (const auto found = bySku_.constFind(code); found != bySku_.constEnd())
        return *found;
    return std::nullopt;
}

Catalogue FindProductIndex::searchTerm(const QString& term) const
{
    // A term holding the separator could match across two codes joined: those terms
    // compare each code alone.
    const bool separate = term.contains(kCodeSeparator);
    const auto codeHolds = [&](qsizetype p) {
        if (!separate)
            return loweredCodes_[size_t(p)].contains(term);
        for (const ProductVariant& variant : catalogue_[p]->variants) {
            if (variant.barcode.value_or(QString()).toLower().contains(term)
                || variant.sku.value_or(QString()).toLower().contains(term))
                return true;
        }
        return false;
    };
    std::vector<qsizetype> kept;
    for (qsizetype p = 0; p < catalogue_.size(); ++p) {
        if (loweredTitles_[size_t(p)].contains(term) || codeHolds(p))
            kept.push_back(p);
    }
    std::stable_sort(kept.begin(), kept.end(),
        [&](qsizetype a, qsizetype b) { return loweredTitles_[size_t(a)] < loweredTitles_[size_t(b)]; });
    Catalogue found;
    found.reserve(qsizetype(kept.size()));
    for (const qsizetype p : kept)
        found.append(catalogue_[p]);
    return found;
}

std::optional<FindProductOutcome> FindProductIndex::lookUp(const QString& text) const
{
    const QString query = text.trimmed();
    if (query.isEmpty())
        return std::nullopt;
    const QString lowered = query.toLower();
    FindProductOutcome outcome;
    outcome.query = query;
    if ((outcome.match = exactCode(lowered)))
        return outcome;
    Catalogue found = searchTerm(lowered);
    if (found.size() == 1)
        outcome.match = ProductMatch{found.first(), 0};
    else if (found.size() > 1)
        outcome.results = std::move(found);
    return outcome;
}

} // namespace ravelin::lookup
