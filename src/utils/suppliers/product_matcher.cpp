#include "utils/suppliers/product_matcher.h"

#include "utils/suppliers/match_sets.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace ravelin {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 kVendorPoints = 20;
// An invoice text names a row scoring this much, and clearly more than any rival.
constexpr qint64 kInvoiceLeastScore = 75;
constexpr qint64 kInvoiceLead = 10;
// Two high matches of different products this close are both in doubt.
constexpr qint64 kCloseHighScores = 10;

const QString kInvoiceRowId = u"_invoice_line"_s;
const QString kInvoiceSupplier = u"_inv"_s;

std::optional<MatchConfidence> confidenceOf(qint64 score)
{
    if (score >= kHighScore)
        return MatchConfidence::high;
    if (score >= kMediumScore)
        return MatchConfidence::medium;
    if (score >= kLowScore)
        return MatchConfidence::low;
    return std::nullopt;
}

QString codeOf(const std::optional<QString>& code) { return code.value_or(QString()).trimmed().toLower(); }

bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// The points of a supplier-side name against a shop-side (or catalogue-side) one; below
// zero when they are not the same bottle.
qint64 scoreMatch(const MatchName& s, const MatchName& t)
{
    const ParsedProductName& a = s.parsed;
    const ParsedProductName& b = t.parsed;
    if (a.sizeMl && b.sizeMl && *a.sizeMl != *b.sizeMl)
        return -1;
    if (a.abv && b.abv && std::abs(*a.abv - *b.abv) > 0.5)
        return -1;
    if (a.ageYears && b.ageYears && *a.ageYears != *b.ageYears)
        return -1;
    if (a.vintageYear && b.vintageYear && *a.vintageYear != *b.vintageYear)
        return -1;
    if (a.caskNumber && b.caskNumber && s.cask != t.cask)
        return -1;

    const bool keys = !s.key.isEmpty() && !t.key.isEmpty();
    const std::size_t sharedKey = sets::sharedCount(s.keyTokens, t.keyTokens);
    const bool subset = sets::subsetRule(s.keyTokens, t.keyTokens, sharedKey);
    const double j = sets::jaccard(s.keyTokens, t.keyTokens, sharedKey);
    qint64 score = 0;
    if (keys) {
        if (s.key == t.key)
            score = 60;
        else if (subset)
            score = 50;
        else
            score = j >= 0.8 ? 50 : j >= 0.6 ? 35 : j >= 0.4 ? 15 : 0;
    }
    if (!s.bottler.isEmpty() && s.bottler == t.bottler) {
        for (std::size_t i = 0; i < s.keyWords.size() && i < t.keyWords.size(); ++i) {
            if (s.keyWords[i] != t.keyWords[i])
                break;
            score += i == 0 ? 30 : 20;
        }
    }
    if (a.sizeMl)
        score += b.sizeMl ? 30 : 10;
    if (a.ageYears && b.ageYears)
        score += 20;
    if (a.caskNumber && b.caskNumber)
        score += 20;
    if (a.abv && b.abv) {
        const double d = std::abs(*a.abv - *b.abv);
        score += d <= 0.05 ? 15 : 10;
    } else if (a.abv) {
        score += 5;
    }
    if (a.vintageYear && b.vintageYear)
        score += 12;
    if (a.bottledYear && b.bottledYear && *a.bottledYear == *b.bottledYear)
        score += 8;

    const qint64 shared = qint64(sets::sharedCount(s.words, t.words));
    if (!s.words.empty() || !t.words.empty()) {
        const qint64 apart = qint64(s.words.size() + t.words.size()) - 2 * shared;
        score += 18 * shared - 12 * apart;
        if (shared > 0)
            score += 15;
    }
    const bool related = keys && (s.key == t.key || j >= 0.4 || subset);
    if (s.meaningful && t.meaningful && !related && shared == 0)
        return -1;
    return score;
}

QString reasonOf(const ParsedProductName& s, const ParsedProductName& t, qint64 score)
{
    QStringList tags;
    if (s.caskNumber && t.caskNumber && s.caskNumber->toLower() == t.caskNumber->toLower())
        tags.append(u"cask"_s);
    if (s.distillery && t.distillery && *s.distillery == *t.distillery) {
        tags.append(u"distillery"_s);
    } else {
        const QString ns = s.normalisedName.toLower().trimmed();
        const QString nt = t.normalisedName.toLower().trimmed();
        if (!ns.isEmpty() && !nt.isEmpty()) {
            const QStringList a = keyTokens(ns);
            const QStringList b = keyTokens(nt);
            if (ns == nt || sets::subsetRule(a, b) || sets::jaccard(a, b) >= 0.4)
                tags.append(u"name"_s);
        }
    }
    const QStringList sw = distinctiveWords(s.normalisedName);
    const QStringList tw = distinctiveWords(t.normalisedName);
    QStringList shared;
    std::set_intersection(sw.begin(), sw.end(), tw.begin(), tw.end(), std::back_inserter(shared));
    if (shared.size() == 1)
        tags.append(u"\u201c"_s + shared.first() + u"\u201d"_s);
    else if (shared.size() > 1)
        tags.append(QString::number(shared.size()) + u" words"_s);
    if (s.ageYears && t.ageYears && *s.ageYears == *t.ageYears)
        tags.append(u"age"_s);
    if (s.sizeMl && t.sizeMl && *s.sizeMl == *t.sizeMl)
        tags.append(u"size"_s);
    if (s.abv && t.abv)
        tags.append(u"ABV"_s);
    if (s.vintageYear && t.vintageYear && *s.vintageYear == *t.vintageYear)
        tags.append(u"vintage"_s);
    const QString named = tags.isEmpty() ? u"name"_s : tags.join(u'+');
    return named + u" match ("_s + QString::number(score) + u" pts)"_s;
}

} // namespace

std::optional<qsizetype> ParsedShopifyVariants::indexOf(const QString& variantId) const
{
    const auto found = byVariantId_.constFind(variantId);
    if (found == byVariantId_.constEnd())
        return std::nullopt;
    return *found;
}

const std::vector<qsizetype>& ParsedShopifyVariants::withSku(const QString& code) const
{
    static const std::vector<qsizetype> none;
    const auto found = bySku_.constFind(code);
    return found == bySku_.cend() ? none : *found;
}

const std::vector<qsizetype>& ParsedShopifyVariants::withBarcode(const QString& code) const
{
    static const std::vector<qsizetype> none;
    const auto found = byBarcode_.constFind(code);
    return found == byBarcode_.cend() ? none : *found;
}

ParsedShopifyVariants preParseShopifyProducts(const Catalogue& products, const MappingConfig& config)
{
    ParsedShopifyVariants out;
    out.config_ = config;
    ProductNameParser parser(config);
    for (const ProductRecord& product : products) {
        // The title is taken apart once; a variant's own title only gives a size.
        const ParsedProductName title = parser.fromShopifyTitle(product->title, QString());
        for (qsizetype i = 0; i < product->variants.size(); ++i) {
            const ProductVariant& variant = product->variants.at(i);
            ParsedProductName parsed = title;
            if (!parsed.sizeMl && !variant.title.isEmpty())
                parsed.sizeMl = parser.sizeIn(variant.title);
            const qsizetype at = out.variants_.size();
            out.names_.add(parsed);
            out.variants_.append({product, i, std::move(parsed)});
            out.byVariantId_.insert(variant.id, at);
            if (const QString sku = codeOf(variant.sku); !sku.isEmpty())
                out.bySku_[sku].push_back(at);
            if (const QString barcode = codeOf(variant.barcode); !barcode.isEmpty())
                out.byBarcode_[barcode].push_back(at);
        }
    }
    // The first of variants listed twice answers for the id.
    for (qsizetype at = out.variants_.size() - 1; at >= 0; --at)
        out.byVariantId_.insert(out.variants_.at(at).variant().id, at);
    return out;
}

ProductMatcher::ProductMatcher(
    const ParsedShopifyVariants& variants, const MappingConfig& config, QStringList vendorHints, MatchScan scan)
    : variants_(variants), parser_(config), scan_(scan)
{
    for (const QString& hint : vendorHints) {
        const QString lowered = hint.trimmed().toLower();
        if (!lowered.isEmpty())
            vendorHints_.insert(lowered);
    }
}

std::vector<ProductMatcher::Ranked> ProductMatcher::ranked(
    const SupplierProduct& row, const QSet<QString>& excluded, int maxResults, ParsedProductName& parsed)
{
    parsed = parser_.fromSupplierProduct(row);
    const NameIndex& names = variants_.names();
    const MatchName s = names.prepare(parsed);
    const QString code = codeOf(row.supplierCode);
    std::vector<qsizetype> bySku;
    std::vector<qsizetype> coded;
    if (!code.isEmpty()) {
        bySku = variants_.withSku(code);
        const std::vector<qsizetype>& byBarcode = variants_.withBarcode(code);
        coded = bySku;
        coded.insert(coded.end(), byBarcode.begin(), byBarcode.end());
    }
    const auto holds = [](const std::vector<qsizetype>& list, qsizetype at) {
        return std::find(list.begin(), list.end(), at) != list.end();
    };
    if (scan_ == MatchScan::everyVariant) {
        candidates_.resize(size_t(names.size()));
        for (size_t i = 0; i < candidates_.size(); ++i)
            candidates_[i] = qsizetype(i);
    } else {
        names.candidates(s, coded, marks_, epoch_, candidates_);
    }

    const QList<ParsedShopifyVariant>& list = variants_.variants();
    std::vector<Ranked> found;
    for (const qsizetype at : candidates_) {
        const ParsedShopifyVariant& variant = list.at(at);
        // The variants whose SKU, else whose barcode, is the row's code.
        if (!coded.empty() && holds(coded, at)) {
            found.push_back({at, MatchConfidence::high, kCodeMatchScore, holds(bySku, at) ? "SKU match" : "Barcode match"});
            continue;
        }
        qint64 score = scoreMatch(s, names.at(at));
        if (score < 0)
            continue;
        if (!vendorHints_.isEmpty()) {
            const QString vendor = variant.product->vendor.value_or(QString()).trimmed().toLower();
            if (!vendor.isEmpty() && vendorHints_.contains(vendor))
                score += kVendorPoints;
        }
        const std::optional<MatchConfidence> confidence = confidenceOf(score);
        if (confidence)
            found.push_back({at, *confidence, score, nullptr});
    }
    std::sort(found.begin(), found.end(), [&list](const Ranked& a, const Ranked& b) {
        if (a.confidence != b.confidence)
            return a.confidence < b.confidence;
        if (a.score != b.score)
            return a.score > b.score;
        return list.at(a.at).variant().id < list.at(b.at).variant().id;
    });
    // A variant listed twice is suggested once.
    if (found.size() > 1) {
        QSet<QPair<QString, QString>> seen;
        std::erase_if(found, [&](const Ranked& r) {
            const ParsedShopifyVariant& v = list.at(r.at);
            const QPair<QString, QString> key{v.product->id, v.variant().id};
            if (seen.contains(key))
                return true;
            seen.insert(key);
            return false;
        });
    }
    if (found.size() >= 2 && found[0].confidence == MatchConfidence::high && found[1].confidence == MatchConfidence::high
        && list.at(found[0].at).product->id != list.at(found[1].at).product->id
        && found[0].score - found[1].score <= kCloseHighScores)
        found[0].confidence = MatchConfidence::medium;
    if (!excluded.isEmpty())
        std::erase_if(found, [&](const Ranked& r) { return excluded.contains(list.at(r.at).variant().id); });

    const QString distillery = s.distillery;
    const auto limit = [maxResults](std::vector<Ranked>& rest) {
        if (rest.size() > size_t(std::max(0, maxResults)))
            rest.resize(size_t(std::max(0, maxResults)));
    };
    if (!distillery.isEmpty()) {
        std::vector<Ranked> same;
        std::vector<Ranked> rest;
        for (const Ranked& r : found)
            (names.at(r.at).distillery == distillery ? same : rest).push_back(r);
        if (!same.empty()) {
            limit(rest);
            same.insert(same.end(), rest.begin(), rest.end());
            return same;
        }
    }
    limit(found);
    return found;
}

ProductMatch ProductMatcher::matchOf(const Ranked& ranked, const ParsedProductName& row) const
{
    const ParsedShopifyVariant& variant = variants_.variants().at(ranked.at);
    const QString reason = ranked.codeReason ? QString::fromLatin1(ranked.codeReason)
                                             : reasonOf(row, variant.parsed, ranked.score);
    return {variant.product, variant.variant(), ranked.confidence, ranked.score, reason};
}

QList<ProductMatch> ProductMatcher::suggest(const SupplierProduct& row, const QSet<QString>& excludedVariantIds, int maxResults)
{
    ParsedProductName parsed;
    QList<ProductMatch> matches;
    for (const Ranked& r : ranked(row, excludedVariantIds, maxResults, parsed))
        matches.append(matchOf(r, parsed));
    return matches;
}

std::optional<ProductMatch> ProductMatcher::best(const SupplierProduct& row, const QSet<QString>& excludedVariantIds)
{
    ParsedProductName parsed;
    const std::vector<Ranked> found = ranked(row, excludedVariantIds, 3, parsed);
    if (found.empty())
        return std::nullopt;
    return matchOf(found.front(), parsed);
}

QStringList vendorHintsOf(const QList<Supplier>& suppliers, const QString& supplierId)
{
    QStringList hints;
    for (const Supplier& supplier : suppliers) {
        if (supplier.id != supplierId)
            continue;
        auto add = [&](const QString& text) {
            if (!text.isEmpty() && !hints.contains(text))
                hints.append(text);
        };
        for (const QString& vendor : supplier.shopifyVendors)
            add(vendor);
        add(supplier.name);
        for (const QString& brand : supplier.brands)
            add(brand);
        break;
    }
    return hints;
}

QList<ProductMatch> suggestMatchesParsed(const SupplierProduct& row, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QSet<QString>& excludedVariantIds, int maxResults, const QStringList& vendorHints)
{
    return ProductMatcher(variants, config, vendorHints).suggest(row, excludedVariantIds, maxResults);
}

QList<RowMatch> autoMatchParsed(const QList<SupplierProduct>& rows, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QStringList& vendorHints)
{
    QSet<QString> taken;
    for (const SupplierProduct& row : rows) {
        if (hasText(row.shopifyVariantId))
            taken.insert(*row.shopifyVariantId);
    }
    ProductMatcher matcher(variants, config, vendorHints);
    QList<RowMatch> wanted;
    for (const SupplierProduct& row : rows) {
        if (hasText(row.shopifyProductId))
            continue;
        std::optional<ProductMatch> found = matcher.best(row, taken);
        if (found && found->confidence == MatchConfidence::high)
            wanted.append({row.id, std::move(*found)});
    }
    std::sort(wanted.begin(), wanted.end(), [](const RowMatch& a, const RowMatch& b) {
        if (a.match.score != b.match.score)
            return a.match.score > b.match.score;
        return a.rowId < b.rowId;
    });
    QList<RowMatch> given;
    for (RowMatch& match : wanted) {
        if (taken.contains(match.match.variant.id))
            continue;
        taken.insert(match.match.variant.id);
        given.append(std::move(match));
    }
    return given;
}

PreParsedCatalogue preParseCatalogue(const QList<SupplierProduct>& rows, const MappingConfig& config)
{
    PreParsedCatalogue out(config);
    out.entries_.reserve(rows.size());
    for (const SupplierProduct& row : rows) {
        ParsedProductName parsed = out.parser_.fromSupplierProduct(row);
        out.names_.add(parsed);
        out.entries_.append({std::move(parsed), row});
    }
    return out;
}

std::optional<SupplierProduct> PreParsedCatalogue::bestFor(
    const QString& name, const std::optional<QString>& unitSize, const MappingConfig& config)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    SupplierProduct line;
    line.id = kInvoiceRowId;
    line.supplierId = kInvoiceSupplier;
    line.priceListId = kInvoiceSupplier;
    line.supplierName = trimmed;
    line.price = 0;
    line.unitSize = unitSize && !unitSize->isEmpty() ? unitSize : std::nullopt;
    line.importedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const ParsedProductName parsed
        = config == parser_.config() ? parser_.fromSupplierProduct(line) : ProductNameParser(config).fromSupplierProduct(line);
    const MatchName s = names_.prepare(parsed);
    std::vector<qsizetype> candidates;
    names_.candidates(s, {}, marks_, epoch_, candidates);

    struct Kept {
        qsizetype at;
        qint64 score;
    };
    std::vector<Kept> kept;
    for (const qsizetype at : candidates) {
        const qint64 score = scoreMatch(s, names_.at(at));
        if (score >= kInvoiceLeastScore)
            kept.push_back({at, score});
    }
    if (kept.empty())
        return std::nullopt;
    std::sort(kept.begin(), kept.end(), [this](const Kept& a, const Kept& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return entries_.at(a.at).product.id < entries_.at(b.at).product.id;
    });
    const auto keyOf = [this](const Kept& k) {
        const SupplierProduct& row = entries_.at(k.at).product;
        return hasText(row.shopifyVariantId) ? *row.shopifyVariantId : u"id:"_s + row.id;
    };
    const QString bestKey = keyOf(kept.front());
    for (size_t i = 1; i < kept.size(); ++i) {
        if (keyOf(kept[i]) == bestKey)
            continue;
        if (kept.front().score - kept[i].score <= kInvoiceLead)
            return std::nullopt;
        break;
    }
    return entries_.at(kept.front().at).product;
}

std::optional<SupplierProduct> bestCatalogueMatchForInvoiceName(const QString& name,
    const QList<SupplierProduct>& rows, const MappingConfig& config, const InvoiceNameMatch& options)
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    if (options.preParsedCatalogue)
        return options.preParsedCatalogue->bestFor(name, options.invoiceUnitSize, config);
    return preParseCatalogue(rows, config).bestFor(name, options.invoiceUnitSize, config);
}

} // namespace ravelin
