/*
 * Finds products by barcode, SKU or part of a title from an index built once in the constructor.
 * It holds a map of exact codes and two lists of lowered text, for titles and codes, which run
 * parallel to the title-ordered list of catalogue positions. A lookup tries the exact code first
 * and scans the lists only when that fails. The lookups change nothing, and all of them expect
 * terms already in lower case except lookUp, which prepares the text itself.
 */
#include "utils/lookup/find_product_lookup.h"

#include <algorithm>
#include <initializer_list>

namespace ravelin::lookup {

namespace {

constexpr QChar kCodeSeparator = u'\n';

QString loweredCode(const std::optional<QString>& code) { return code ? code->trimmed().toLower() : QString(); }

} // namespace

FindProductIndex::FindProductIndex(Catalogue catalogue) : catalogue_(std::move(catalogue))
{
    // Lowered once, by catalogue position, so that the sort need not convert titles at every
    // comparison; the texts are moved into titles_ after it.
    std::vector<QString> lowered;
    lowered.reserve(size_t(catalogue_.size()));
    for (const ProductRecord& product : catalogue_)
        lowered.push_back(product->title.toLower());
    byTitle_.resize(size_t(catalogue_.size()));
    for (size_t p = 0; p < byTitle_.size(); ++p)
        byTitle_[p] = qsizetype(p);
    // Stable, so products with equal titles keep their catalogue order.
    std::stable_sort(byTitle_.begin(), byTitle_.end(),
        [&](qsizetype a, qsizetype b) { return lowered[size_t(a)] < lowered[size_t(b)]; });

    // Barcodes first, so that a SKU takes a code only where no barcode holds it.
    for (const bool barcodes : {true, false}) {
        for (const ProductRecord& product : catalogue_) {
            for (qsizetype v = 0; v < product->variants.size(); ++v) {
                const ProductVariant& variant = product->variants[v];
                const QString code = loweredCode(barcodes ? variant.barcode : variant.sku);
                // The first holder of a code keeps it, in catalogue and then variant order.
                // Missing or blank codes are left out.
                if (!code.isEmpty() && !byCode_.contains(code))
                    byCode_.insert(code, ProductMatch{product, v});
            }
        }
    }
    titles_.reserve(byTitle_.size());
    codes_.reserve(byTitle_.size());
    for (const qsizetype p : byTitle_) {
        titles_.push_back(std::move(lowered[size_t(p)]));
        // The search compares the codes as stored, only lowered.
        QString codes;
        for (const ProductVariant& variant : catalogue_[p]->variants)
            codes += variant.barcode.value_or(QString()).toLower() + kCodeSeparator
                + variant.sku.value_or(QString()).toLower() + kCodeSeparator;
        // Records which characters occur in any code, for the quick test in mayBeInACode.
        for (const QChar c : codes)
            codeCharacters_[c.unicode()] = true;
        codes_.push_back(std::move(codes));
    }
}

std::optional<ProductMatch> FindProductIndex::exactCode(const QString& code) const
{
    if (const auto found = byCode_.constFind(code); found != byCode_.constEnd())
        return *found;
    return std::nullopt;
}

// False proves that no code holds the term; true proves nothing. With "ab1" as the only code, "ba"
// passes and "x" does not.
bool FindProductIndex::mayBeInACode(const QString& term) const
{
    for (const QChar c : term)
        if (!codeCharacters_[c.unicode()])
            return false;
    return true;
}

Catalogue FindProductIndex::searchTerm(const QString& term) const
{
    const bool inCodes = mayBeInACode(term);
    // A term holding the separator could match across two codes joined: those terms
    // compare each code alone.
    const bool separate = term.contains(kCodeSeparator);
    const auto codeHolds = [&](size_t at) {
        if (!separate)
            return codes_[at].contains(term);
        // With the codes "ab1" and "x" stored as "ab1\nx\n", the term "1\nx" would be found in the
        // joined text though neither code holds it.
        for (const ProductVariant& variant : catalogue_[byTitle_[at]]->variants) {
            if (variant.barcode.value_or(QString()).toLower().contains(term)
                || variant.sku.value_or(QString()).toLower().contains(term))
                return true;
        }
        return false;
    };
    Catalogue found;
    // Walking in title order makes the results come out sorted.
    for (size_t at = 0; at < byTitle_.size(); ++at) {
        if (titles_[at].contains(term) || (inCodes && codeHolds(at)))
            found.append(catalogue_[byTitle_[at]]);
    }
    return found;
}

// Gives nothing only for blank text; a query that finds nothing still returns an outcome, holding
// just the query.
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
    // A single hit counts as the match, with variant index 0 whichever variant's code held the
    // term.
    if (found.size() == 1)
        outcome.match = ProductMatch{found.first(), 0};
    else if (found.size() > 1)
        outcome.results = std::move(found);
    return outcome;
}

} // namespace ravelin::lookup
