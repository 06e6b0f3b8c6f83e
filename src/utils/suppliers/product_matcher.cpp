#include "utils/suppliers/product_matcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ravelin {

namespace {

constexpr qint64 kVendorPoints = 15;
// A word held by more variants than this finds no candidates by itself (unless all the
// row's words are such), so that "whisky" or "70cl" does not make every variant one.
constexpr qsizetype kLeastCommonWordLimit = 200;

qsizetype sharedCount(const QStringList& a, const QStringList& b)
{
    qsizetype shared = 0;
    auto i = a.cbegin();
    auto j = b.cbegin();
    while (i != a.cend() && j != b.cend()) {
        const int order = i->compare(*j);
        if (order == 0) {
            ++shared;
            ++i;
            ++j;
        } else if (order < 0) {
            ++i;
        } else {
            ++j;
        }
    }
    return shared;
}

QString labelOf(const ShopifyProduct& product, const ProductVariant& variant)
{
    if (variant.title == ProductVariant::kDefaultTitle || variant.title.trimmed().isEmpty())
        return product.title;
    return product.title + u' ' + variant.title;
}

bool ranksBefore(const ProductMatch& a, const ProductMatch& b)
{
    if (a.score != b.score)
        return a.score > b.score;
    return a.variant.id < b.variant.id;
}

} // namespace

MatchConfidence confidenceOf(qint64 score)
{
    if (score >= kHighScore)
        return MatchConfidence::high;
    if (score >= kMediumScore)
        return MatchConfidence::medium;
    return MatchConfidence::low;
}

QStringList matchWords(const QString& text)
{
    const QString plain = text.normalized(QString::NormalizationForm_KD).toCaseFolded();
    QStringList words;
    QString word;
    for (const QChar c : plain) {
        if (c.isMark())
            continue;
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(std::exchange(word, QString()));
        }
    }
    if (!word.isEmpty())
        words.append(word);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

ParsedShopifyVariants::ParsedShopifyVariants(const Catalogue& products)
{
    for (const ProductRecord& product : products) {
        for (qsizetype i = 0; i < product->variants.size(); ++i) {
            const ProductVariant& variant = product->variants.at(i);
            const qsizetype at = variants_.size();
            variants_.append({product, i, matchWords(labelOf(*product, variant))});
            byVariantId_.insert(variant.id, at);
            for (const QString& word : variants_.last().words)
                byWord_[word].append(at);
        }
    }
}

std::optional<qsizetype> ParsedShopifyVariants::indexOf(const QString& variantId) const
{
    const auto found = byVariantId_.constFind(variantId);
    if (found == byVariantId_.constEnd())
        return std::nullopt;
    return *found;
}

SupplierNameSubstitution::SupplierNameSubstitution(const NameSubstitutions& substitutions)
{
    for (const auto& [from, to] : substitutions) {
        if (from.isEmpty())
            continue;
        QRegularExpression pattern(QStringLiteral("\\b") + QRegularExpression::escape(from) + QStringLiteral("\\b"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        steps_.append({std::move(pattern), to});
    }
}

QString SupplierNameSubstitution::apply(const QString& name) const
{
    QString text = name;
    for (const auto& [pattern, to] : steps_) {
        // Built piece by piece: QString::replace would read "\1" in the replacement as a
        // back-reference, and the replacement is plain text.
        QString next;
        qsizetype from = 0;
        bool matched = false;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            next += QStringView(text).mid(from, match.capturedStart() - from);
            next += to;
            from = match.capturedEnd();
            matched = true;
        }
        if (!matched)
            continue;
        next += QStringView(text).mid(from);
        text = std::move(next);
    }
    return text;
}

RowMatcher::RowMatcher(const ParsedShopifyVariants& variants, const MappingConfig& config, QStringList vendorHints)
    : variants_(variants), config_(config)
{
    for (const QString& hint : vendorHints) {
        const QString folded = hint.trimmed().toCaseFolded();
        if (!folded.isEmpty())
            vendorHints_.insert(folded);
    }
}

const SupplierNameSubstitution& RowMatcher::substitutionFor(const QString& supplierId) const
{
    auto found = substitutions_.find(supplierId);
    if (found == substitutions_.end())
        found = substitutions_.insert(supplierId, SupplierNameSubstitution(config_.substitutionsOf(supplierId)));
    return *found;
}

QList<ProductMatch> RowMatcher::suggest(
    const SupplierProduct& row, const QSet<QString>& excludedVariantIds, int maxResults) const
{
    if (maxResults <= 0)
        return {};
    const QStringList words = matchWords(substitutionFor(row.supplierId).apply(row.supplierName));
    if (words.isEmpty())
        return {};
    // The candidates: the variants holding one of the row's rarer words, or, when all
    // are common, its rarest.
    QSet<qsizetype> candidates;
    const qsizetype limit = std::max(kLeastCommonWordLimit, variants_.variants().size() / 20);
    QList<qsizetype> rarest;
    bool anyRare = false;
    for (const QString& word : words) {
        const QList<qsizetype> holders = variants_.holding(word);
        if (holders.isEmpty())
            continue;
        if (holders.size() <= limit) {
            anyRare = true;
            for (const qsizetype at : holders)
                candidates.insert(at);
        } else if (rarest.isEmpty() || holders.size() < rarest.size()) {
            rarest = holders;
        }
    }
    if (!anyRare) {
        for (const qsizetype at : rarest)
            candidates.insert(at);
    }

    QList<ProductMatch> matches;
    for (const qsizetype at : candidates) {
        const ParsedShopifyVariant& parsed = variants_.variants().at(at);
        const ProductVariant& variant = parsed.variant();
        if (excludedVariantIds.contains(variant.id))
            continue;
        const qsizetype shared = sharedCount(words, parsed.words);
        qint64 score = qint64(std::lround(200.0 * double(shared) / double(words.size() + parsed.words.size())));
        QString reason = QStringLiteral("%1 of %2 words shared").arg(shared).arg(words.size());
        const QString vendor = parsed.product->vendor.value_or(QString()).trimmed();
        if (!vendor.isEmpty() && vendorHints_.contains(vendor.toCaseFolded())) {
            score = std::min<qint64>(100, score + kVendorPoints);
            reason += QStringLiteral(" · vendor ") + vendor;
        }
        if (score < kLeastScore)
            continue;
        matches.append({parsed.product, variant, confidenceOf(score), score, reason});
    }
    const qsizetype kept = std::min<qsizetype>(maxResults, matches.size());
    std::partial_sort(matches.begin(), matches.begin() + kept, matches.end(), ranksBefore);
    matches.resize(kept);
    return matches;
}

QList<ProductMatch> suggestMatchesParsed(const SupplierProduct& row, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QSet<QString>& excludedVariantIds, int maxResults, const QStringList& vendorHints)
{
    return RowMatcher(variants, config, vendorHints).suggest(row, excludedVariantIds, maxResults);
}

QList<RowMatch> autoMatchParsed(const QList<SupplierProduct>& rows, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QStringList& vendorHints)
{
    const RowMatcher matcher(variants, config, vendorHints);
    QSet<QString> taken;
    QList<RowMatch> best;
    for (const SupplierProduct& row : rows) {
        if (row.shopifyVariantId && !row.shopifyVariantId->isEmpty())
            taken.insert(*row.shopifyVariantId);
        if (row.shopifyProductId && !row.shopifyProductId->isEmpty())
            continue;
        const QList<ProductMatch> found = matcher.suggest(row, {}, 1);
        if (!found.isEmpty() && found.first().confidence == MatchConfidence::high)
            best.append({row.id, found.first()});
    }
    std::stable_sort(best.begin(), best.end(), [](const RowMatch& a, const RowMatch& b) {
        if (a.match.score != b.match.score)
            return a.match.score > b.match.score;
        return a.rowId < b.rowId;
    });
    QList<RowMatch> kept;
    for (RowMatch& match : best) {
        if (taken.contains(match.match.variant.id))
            continue;
        taken.insert(match.match.variant.id);
        kept.append(std::move(match));
    }
    return kept;
}

} // namespace ravelin
