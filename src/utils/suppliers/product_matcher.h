#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/mapping_config.h"
#include "models/suppliers/parsed_product_name.h"
#include "models/suppliers/suggestion_cache_entry.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"
#include "utils/suppliers/match_names.h"
#include "utils/suppliers/product_name_parser.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace ravelin {

// A shop variant suggested for a catalogue row: how sure the match is, its points
// (1000 for an SKU or barcode equal to the row's code) and why, in plain text.
struct ProductMatch {
    ProductRecord product;
    ProductVariant variant;
    MatchConfidence confidence = MatchConfidence::low;
    qint64 score = 0;
    QString reason;

    bool operator==(const ProductMatch&) const = default;
};

// Points from which a match is high, medium and low; below kLowScore it is no match.
inline constexpr qint64 kHighScore = 75;
inline constexpr qint64 kMediumScore = 40;
inline constexpr qint64 kLowScore = 20;
inline constexpr qint64 kCodeMatchScore = 1000;

// An SKU, barcode or supplier code, trimmed, that equals another ignoring case.
struct CodeKey {
    QString text;

    static CodeKey of(const std::optional<QString>& code);
};
bool operator==(const CodeKey& a, const CodeKey& b);
size_t qHash(const CodeKey& key, size_t seed = 0);

// One shop variant parsed for matching: its product, its place among the product's
// variants and its name taken apart (the product title, the variant title for a size).
struct ParsedShopifyVariant {
    ProductRecord product;
    qsizetype variantIndex = 0;
    ParsedProductName parsed;

    const ProductVariant& variant() const { return product->variants.at(variantIndex); }
};

// Every variant of the shop catalogue parsed with one vocabulary, with the index of
// their names and their codes. Read-only once made: threads may share it.
class ParsedShopifyVariants {
public:
    // Which catalogue was parsed: the time it was cached, and whether it was the one
    // current then rather than the one before, kept while the new one was read.
    struct Source {
        std::optional<QDateTime> cachedAt;
        bool current = true;
    };

    ParsedShopifyVariants() = default;

    Source source;

    const QList<ParsedShopifyVariant>& variants() const { return variants_; }
    // The place of the variant with the id; none when the catalogue has no such variant.
    std::optional<qsizetype> indexOf(const QString& variantId) const;
    // The vocabulary the variants were parsed with.
    const MappingConfig& config() const { return config_; }
    const NameIndex& names() const { return names_; }
    // The variants whose SKU, and those whose barcode, is the code.
    std::vector<qsizetype> withSku(const CodeKey& code) const;
    std::vector<qsizetype> withBarcode(const CodeKey& code) const;

    // The place of the variant's product in the catalogue; its product's vendor,
    // trimmed and lower-cased.
    qsizetype productAt(qsizetype at) const { return productAt_[size_t(at)]; }
    const QString& vendorAt(qsizetype at) const { return vendors_[size_t(at)]; }
    // Whether some product and variant id pair is listed twice.
    bool hasRepeats() const { return hasRepeats_; }
    // The variant's place among all ordered by id, variants of one id in their order.
    std::uint32_t idRankAt(qsizetype at) const { return idRank_[size_t(at)]; }

private:
    friend ParsedShopifyVariants preParseShopifyProducts(const Catalogue& products, const MappingConfig& config);

    MappingConfig config_;
    QList<ParsedShopifyVariant> variants_;
    NameIndex names_;
    // Places by the hash of their variant id, SKU and barcode, sorted.
    std::vector<std::pair<size_t, qsizetype>> byVariantId_;
    std::vector<std::pair<size_t, qsizetype>> bySku_;
    std::vector<std::pair<size_t, qsizetype>> byBarcode_;
    std::vector<qsizetype> productAt_;
    std::vector<QString> vendors_;
    std::vector<std::uint32_t> idRank_;
    bool hasRepeats_ = false;
};

// Every variant of the products, in their order, parsed with the vocabulary.
ParsedShopifyVariants preParseShopifyProducts(const Catalogue& products, const MappingConfig& config);

// Which variants a row is scored against: those its index finds (every variant its
// scoring would not reject as an unrelated name, less those sharing only distinctive
// words with it when their points could not change the answer), or every variant,
// which gives the same answers more slowly.
enum class MatchScan { candidates, everyVariant };

// Suggests shop variants for catalogue rows, parsing each row with the vocabulary.
// Holds its own parser and scratch: one per thread.
class ProductMatcher {
public:
    ProductMatcher(const ParsedShopifyVariants& variants, const MappingConfig& config, QStringList vendorHints = {},
        MatchScan scan = MatchScan::candidates);

    // The row's matches, best first: high before medium before low, then by points,
    // then by variant id; none of the excluded variants; the variants of the row's
    // own distillery all first, followed by at most maxResults others (at most
    // maxResults in all when the row has no distillery or none of its variants match).
    QList<ProductMatch> suggest(const SupplierProduct& row, const QSet<QString>& excludedVariantIds, int maxResults = 3);
    // The first of suggest(row, excluded), made alone.
    std::optional<ProductMatch> best(const SupplierProduct& row, const QSet<QString>& excludedVariantIds);

private:
    struct Ranked {
        qsizetype at = 0;
        MatchConfidence confidence = MatchConfidence::low;
        qint64 score = 0;
        const char* codeReason = nullptr; // "SKU match" or "Barcode match"
        // The match's place in the ranking as one number, lowest first: its confidence,
        // then its points, then its variant's id rank (the confidence as found, before
        // any doubt lowers it).
        std::uint64_t order = 0;
    };
    Ranked rankedOf(qsizetype at, MatchConfidence confidence, qint64 score, const char* codeReason) const;
    // Every variant the row matches, unordered; the row's name into `row`. For best()
    // (`bestExcluding` its excluded variants), the variants sharing only distinctive
    // words with the row are left out when none of them could change its answer, and
    // of a kind of variants that score alike (NameIndex::formKinds) only the first two
    // by rank and the first not excluded are given.
    std::vector<Ranked> found(
        const SupplierProduct& supplierRow, ParsedProductName& parsed, MatchName& row, const QSet<QString>* bestExcluding);
    // Whether a variant outside `found`, of another distillery and scoring at most
    // `most`, could change what best() picks from `found`.
    bool changesBest(const std::vector<Ranked>& found, const MatchName& row, const QSet<QString>& excluded, qint64 most) const;
    // The two strongest of `all`, the strongest not excluded and the strongest of the
    // row's own distillery not excluded; each null when there is none.
    void pickBest(const std::vector<Ranked>& all, const MatchName& name, const QSet<QString>& excluded,
        const Ranked*& first, const Ranked*& second, const Ranked*& own, const Ranked*& any) const;
    // The ranked matches as suggest() gives them, without their texts.
    std::vector<Ranked> ranked(std::vector<Ranked> found, const MatchName& row, const QSet<QString>& excluded,
        int maxResults) const;
    ProductMatch matchOf(const Ranked& ranked, const ParsedProductName& row) const;
    bool hinted(qsizetype at);

    const ParsedShopifyVariants& variants_;
    ProductNameParser parser_;
    QSet<QString> vendorHints_;
    MatchScan scan_;
    NameIndex::KindScratch scratch_;
    // Per variant, whether its vendor is a hint: -1 not looked at yet.
    std::vector<signed char> hinted_;
};

// The supplier's vendor hints: its shop vendors, its name, its brands, each text once,
// empty ones dropped; none when no supplier has the id.
QStringList vendorHintsOf(const QList<Supplier>& suppliers, const QString& supplierId);

QList<ProductMatch> suggestMatchesParsed(const SupplierProduct& row, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QSet<QString>& excludedVariantIds = {}, int maxResults = 3,
    const QStringList& vendorHints = {});

struct RowMatch {
    QString rowId;
    ProductMatch match;

    bool operator==(const RowMatch&) const = default;
};

// For every row without a shop product, its best match when that is high, none of the
// variants the rows hold; a variant two rows want goes to the higher points, then the
// smaller row id. In the order they were given out.
QList<RowMatch> autoMatchParsed(const QList<SupplierProduct>& rows, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QStringList& vendorHints);

class PreParsedCatalogue;

struct InvoiceNameMatch {
    // The invoice line's bottle size, such as "70cl"; empty counts as none.
    std::optional<QString> invoiceUnitSize;
    // The catalogue parsed once for many lines; the rows given are then not read.
    PreParsedCatalogue* preParsedCatalogue = nullptr;
};

// A supplier catalogue parsed once for matching invoice and request texts against it,
// with the index of its names. Holds a parser for those texts: use it from one thread.
class PreParsedCatalogue {
public:
    struct Entry {
        ParsedProductName parsed;
        SupplierProduct product;
    };

    const QList<Entry>& entries() const { return entries_; }
    const MappingConfig& config() const { return parser_.config(); }

    // The row the text names (see bestCatalogueMatchForInvoiceName), the text parsed
    // as a catalogue row of no supplier with the vocabulary given.
    std::optional<SupplierProduct> bestFor(
        const QString& name, const std::optional<QString>& unitSize, const MappingConfig& config);

private:
    friend PreParsedCatalogue preParseCatalogue(const QList<SupplierProduct>& rows, const MappingConfig& config, MatchScan scan);

    PreParsedCatalogue(const MappingConfig& config, MatchScan scan) : parser_(config), scan_(scan) {}

    QList<Entry> entries_;
    NameIndex names_;
    ProductNameParser parser_;
    MatchScan scan_;
    std::vector<std::uint32_t> marks_;
    std::uint32_t epoch_ = 0;
};

// The rows in their order, each parsed as a catalogue row with the vocabulary; a text
// is scored against the rows its index finds, or against every row (the same answers,
// more slowly).
PreParsedCatalogue preParseCatalogue(
    const QList<SupplierProduct>& rows, const MappingConfig& config, MatchScan scan = MatchScan::candidates);

// The catalogue row a free product text names: the row scoring 75 or more against it,
// unless a row mapped to another variant (or another unmapped row) comes within 10
// points of it; none when nothing scores so high or the text is blank.
std::optional<SupplierProduct> bestCatalogueMatchForInvoiceName(const QString& name,
    const QList<SupplierProduct>& rows, const MappingConfig& config, const InvoiceNameMatch& options = {});

} // namespace ravelin
