#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/mapping_config.h"
#include "models/suppliers/suggestion_cache_entry.h"
#include "models/suppliers/supplier_product.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// A shop variant suggested for a catalogue row: how sure the match is, its score in
// points (0 to 100) and why, in plain text.
struct ProductMatch {
    ProductRecord product;
    ProductVariant variant;
    MatchConfidence confidence = MatchConfidence::low;
    qint64 score = 0;
    QString reason;

    bool operator==(const ProductMatch&) const = default;
};

// A match scores at least this to be suggested; kHighScore and above is high, kMediumScore
// and above medium, the rest low.
inline constexpr qint64 kLeastScore = 30;
inline constexpr qint64 kMediumScore = 55;
inline constexpr qint64 kHighScore = 80;
MatchConfidence confidenceOf(qint64 score);

// The words a name is matched by: letters and digits, in lower case and without
// accents, split at everything else; sorted, each once.
QStringList matchWords(const QString& text);

// One cached shop variant ready for matching: its product, its place among the
// product's variants and the words of its label (the product title, and the variant
// title unless it is "Default Title").
struct ParsedShopifyVariant {
    ProductRecord product;
    qsizetype variantIndex = 0;
    QStringList words;

    const ProductVariant& variant() const { return product->variants.at(variantIndex); }
};

// Every variant of the catalogue parsed once, with the variants that hold each word.
class ParsedShopifyVariants {
public:
    ParsedShopifyVariants() = default;
    explicit ParsedShopifyVariants(const Catalogue& products);

    const QList<ParsedShopifyVariant>& variants() const { return variants_; }
    // The variants holding the word, by their place in variants().
    QList<qsizetype> holding(const QString& word) const { return byWord_.value(word); }
    // The place of the variant with the id; none when the catalogue has no such variant.
    std::optional<qsizetype> indexOf(const QString& variantId) const;

private:
    QList<ParsedShopifyVariant> variants_;
    QHash<QString, QList<qsizetype>> byWord_;
    QHash<QString, qsizetype> byVariantId_;
};

// A supplier's substitutions made ready: each from text, taken as plain text in any
// case with a word boundary at both ends, is replaced in turn by its to text as written.
class SupplierNameSubstitution {
public:
    SupplierNameSubstitution() = default;
    explicit SupplierNameSubstitution(const NameSubstitutions& substitutions);
    QString apply(const QString& name) const;

private:
    QList<QPair<QRegularExpression, QString>> steps_;
};

// Matches catalogue rows against the parsed variants: the words shared by the row's
// name (after its supplier's substitutions) and a variant's label, as a share of both
// (100 when they are the same words), with 15 points more, up to 100, for a variant
// whose product's vendor is one of the vendor hints (ignoring case). Each supplier's
// substitutions are made ready once.
class RowMatcher {
public:
    RowMatcher(const ParsedShopifyVariants& variants, const MappingConfig& config, QStringList vendorHints = {});

    // The best matches of the row, best first (ties by variant id), at most maxResults,
    // none of the excluded variants.
    QList<ProductMatch> suggest(const SupplierProduct& row, const QSet<QString>& excludedVariantIds, int maxResults) const;

private:
    const SupplierNameSubstitution& substitutionFor(const QString& supplierId) const;

    const ParsedShopifyVariants& variants_;
    const MappingConfig& config_;
    QSet<QString> vendorHints_;
    mutable QHash<QString, SupplierNameSubstitution> substitutions_;
};

QList<ProductMatch> suggestMatchesParsed(const SupplierProduct& row, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QSet<QString>& excludedVariantIds = {}, int maxResults = 3,
    const QStringList& vendorHints = {});

struct RowMatch {
    QString rowId;
    ProductMatch match;

    bool operator==(const RowMatch&) const = default;
};

// For every row without a shop product, its single best match (vendor hints applied)
// when that is high; the strongest claim their variants first (ties by row id), each
// variant going to one row only and none held by any of the rows given. In that order.
QList<RowMatch> autoMatchParsed(const QList<SupplierProduct>& rows, const ParsedShopifyVariants& variants,
    const MappingConfig& config, const QStringList& vendorHints);

} // namespace ravelin
