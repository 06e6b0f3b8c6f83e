#include "utils/suppliers/shop_variant_search.h"

#include <QRegularExpression>
#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace ravelin {

namespace {

bool found(const QStringMatcher& needle, QStringView text) { return needle.indexIn(text) >= 0; }

const QRegularExpression& whiteSpace()
{
    static const QRegularExpression runs(QStringLiteral("\\s+"));
    return runs;
}

// Appends the text in lower case: plain ASCII straight into the block, anything else
// through the full case conversion.
void appendLowered(QString& block, const QString& text)
{
    const qsizetype start = block.size();
    block.resize(start + text.size());
    char16_t* out = reinterpret_cast<char16_t*>(block.data()) + start;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x80) {
            block.resize(start);
            block.append(text.toLower());
            return;
        }
        *out++ = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
}

// The ranks of a search, best first: the SKU or barcode, the whole title, every word in
// the title, the variant title.
enum Rank { codeHit, titleHit, wordsHit, variantHit, rankCount };

} // namespace

ShopVariantSearchIndex::ShopVariantSearchIndex(const Catalogue& products, Order order)
{
    // The lowered texts are laid end to end in one block, sized first, so that the index
    // is a few large allocations rather than four per variant.
    qsizetype variants = 0;
    qsizetype length = 0;
    for (const ProductRecord& product : products) {
        variants += product->variants.size();
        length += product->title.size();
        for (const ProductVariant& variant : product->variants) {
            length += (variant.sku ? variant.sku->size() : 0) + (variant.barcode ? variant.barcode->size() : 0)
                + variant.title.size();
        }
    }
    texts_.reserve(length);
    struct Span {
        qsizetype start = 0;
        qsizetype size = 0;
    };
    const auto lowered = [this](const QString& text) {
        const qsizetype start = texts_.size();
        appendLowered(texts_, text);
        return Span{start, texts_.size() - start};
    };
    std::vector<Span> titles(size_t(products.size()));
    struct Texts {
        Span sku;
        Span barcode;
        Span variantTitle;
    };
    std::vector<Texts> variantTexts;
    variantTexts.reserve(size_t(variants));
    for (qsizetype at = 0; at < products.size(); ++at) {
        const ProductRecord& product = products[at];
        titles[size_t(at)] = lowered(product->title);
        for (const ProductVariant& variant : product->variants) {
            variantTexts.push_back({lowered(variant.sku.value_or(QString())), lowered(variant.barcode.value_or(QString())),
                lowered(variant.title)});
        }
    }
    // Case conversion may lengthen a text, so the views are taken once the block is whole.
    const QStringView block(texts_);
    const auto view = [block](const Span& span) { return block.sliced(span.start, span.size); };
    std::vector<qsizetype> firstText(size_t(products.size()));
    for (qsizetype at = 0, next = 0; at < products.size(); ++at) {
        firstText[size_t(at)] = next;
        next += products[at]->variants.size();
    }
    // A product's variants share its title, so ordering the products (stably) orders
    // the variants as sorting them would, for far fewer and smaller moves.
    std::vector<qsizetype> placed(size_t(products.size()));
    std::iota(placed.begin(), placed.end(), 0);
    if (order == Order::byTitle) {
        std::stable_sort(placed.begin(), placed.end(),
            [&](qsizetype a, qsizetype b) { return view(titles[size_t(a)]) < view(titles[size_t(b)]); });
    }
    entries_.reserve(variants);
    for (const qsizetype at : placed) {
        const ProductRecord& product = products[at];
        const QStringView title = view(titles[size_t(at)]);
        for (qsizetype i = 0; i < product->variants.size(); ++i) {
            const Texts& texts = variantTexts[size_t(firstText[size_t(at)] + i)];
            entries_.append({product, i, title, view(texts.sku), view(texts.barcode), view(texts.variantTitle)});
        }
    }
}

QList<qsizetype> ShopVariantSearchIndex::filter(const QString& query) const
{
    QList<qsizetype> passing;
    const QString lowered = query.trimmed().toLower();
    if (lowered.isEmpty()) {
        passing.reserve(entries_.size());
        for (qsizetype at = 0; at < entries_.size(); ++at)
            passing.append(at);
        return passing;
    }
    const QStringMatcher whole(lowered);
    QList<QStringMatcher> words;
    for (const QString& word : lowered.split(whiteSpace(), Qt::SkipEmptyParts))
        words.append(QStringMatcher(word));
    for (qsizetype at = 0; at < entries_.size(); ++at) {
        const SearchEntry& entry = entries_[at];
        if (found(whole, entry.sku) || found(whole, entry.barcode) || found(whole, entry.title)
            || found(whole, entry.variantTitle)
            || std::all_of(words.begin(), words.end(), [&](const QStringMatcher& word) { return found(word, entry.title); }))
            passing.append(at);
    }
    return passing;
}

QList<ProductMatch> ShopVariantSearchIndex::search(const QString& query) const
{
    const QString lowered = query.trimmed().toLower();
    if (lowered.isEmpty())
        return {};
    const QStringMatcher whole(lowered);
    QList<QStringMatcher> words;
    for (const QString& word : lowered.split(whiteSpace(), Qt::SkipEmptyParts)) {
        if (word.size() > 1)
            words.append(QStringMatcher(word));
    }

    // Each rank keeps its first hits in the index's order, no more than can be shown;
    // once the better ranks hold enough, the worse ones are no longer tested, and a
    // full first rank ends the pass.
    std::array<QList<qsizetype>, rankCount> hits;
    const auto enoughUpTo = [&hits](int rank) {
        qsizetype held = 0;
        for (int r = 0; r <= rank; ++r)
            held += hits[r].size();
        return held >= kMostResults;
    };
    const auto keep = [&hits](int rank, qsizetype at) {
        if (hits[rank].size() < kMostResults)
            hits[rank].append(at);
    };
    for (qsizetype at = 0; at < entries_.size(); ++at) {
        const SearchEntry& entry = entries_[at];
        if (found(whole, entry.sku) || found(whole, entry.barcode)) {
            keep(codeHit, at);
            if (hits[codeHit].size() >= kMostResults)
                break;
            continue;
        }
        if (found(whole, entry.title)) {
            keep(titleHit, at);
            continue;
        }
        if (enoughUpTo(titleHit))
            continue;
        if (!words.isEmpty()
            && std::all_of(words.begin(), words.end(), [&](const QStringMatcher& word) { return found(word, entry.title); })) {
            keep(wordsHit, at);
            continue;
        }
        if (!enoughUpTo(wordsHit) && found(whole, entry.variantTitle))
            keep(variantHit, at);
    }

    QList<ProductMatch> results;
    for (int rank = 0; rank < rankCount; ++rank) {
        for (qsizetype at : hits[rank]) {
            if (results.size() >= kMostResults)
                return results;
            const SearchEntry& entry = entries_[at];
            const ProductVariant& variant = entry.variant();
            QString reason = QStringLiteral("Name match");
            if (rank == codeHit) {
                reason = found(whole, entry.sku) ? QStringLiteral("SKU: ") + variant.sku.value_or(QString())
                                                 : QStringLiteral("Barcode: ") + variant.barcode.value_or(QString());
            }
            results.append({entry.product, variant, rank == codeHit ? MatchConfidence::high : MatchConfidence::medium,
                0, std::move(reason)});
        }
    }
    return results;
}

} // namespace ravelin
