#pragma once

#include "models/suppliers/mapping_config.h"
#include "models/suppliers/parsed_product_name.h"
#include "models/suppliers/supplier_product.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>

namespace ravelin {

// Takes spirit product names apart (bottler, distillery, age, size, strength, years,
// cask) with one vocabulary. Its patterns are compiled once per parser and the
// vocabulary's names made ready once: make one per batch of names and per thread,
// never share one between threads (a supplier's substitutions are made ready on first
// use). Words and boundaries are those of ASCII letters, digits and "_".
class ProductNameParser {
public:
    explicit ProductNameParser(MappingConfig config);

    // A supplier catalogue row: its name after the supplier's substitutions and
    // prefixes; the size from its unit size when it has one, the strength from its own
    // when set.
    ParsedProductName fromSupplierProduct(const SupplierProduct& row);
    // A shop product title; the variant title is read only for a size the title lacks.
    ParsedProductName fromShopifyTitle(const QString& title, const QString& variantTitle);

    const MappingConfig& config() const { return config_; }
    // The size of the first bottle size in the text, in millilitres.
    std::optional<int> sizeIn(const QString& text) const;

private:
    struct Head {
        QString lowered;
        qsizetype cut = 0; // how much of the name it takes
        QString found; // the bottler as listed, or the canonical distillery
    };
    // Heads by the first character of their lowered text, longest first.
    struct Heads {
        QHash<QChar, QList<Head>> byFirst;
        qsizetype longest = 0;
    };
    using Substitutions = QList<QPair<QRegularExpression, QString>>;

    QString canonicaliseNumbers(QString name) const;
    // The head the name starts with, followed by the end or a character that is no
    // word character; none when no head fits.
    static const Head* headOf(const Heads& heads, const QString& name);
    static const Head* asciiHeadOf(const Heads& heads, QStringView start);
    QString cutHead(const QString& name, qsizetype length) const;
    const Substitutions& substitutionsFor(const QString& supplierId);
    // The bottler and the known distillery at the start of the name, each cut off.
    void takeHeads(QString& name, ParsedProductName& parsed) const;
    static std::optional<int> sizeOf(const QRegularExpressionMatch& match);
    // The first size in the name, every size in it blanked.
    std::optional<int> takeSize(QString& name) const;
    void blankSizes(QString& name) const;
    // Age, years and cask: each read, then blanked.
    void takeAgeYearsCask(QString& name, ParsedProductName& parsed) const;
    std::optional<int> takeAge(QString& name) const;
    void takeYears(QString& name, ParsedProductName& parsed) const;
    void takeCask(QString& name, ParsedProductName& parsed) const;
    static QString normalise(const QString& name);
    void resolveFallback(ParsedProductName& parsed) const;

    MappingConfig config_;
    Heads bottlers_;
    Heads distilleries_;
    QHash<QString, Substitutions> substitutions_;

    QRegularExpression compoundTwenty_;
    QRegularExpression numberWord_;
    QRegularExpression size_;
    QRegularExpression yearRange_;
    QRegularExpression distilledYear_;
    QRegularExpression vintageBefore_;
    QRegularExpression vintageAfter_;
    QRegularExpression bottledYear_;
    QRegularExpression loneYear_;
    QRegularExpression allYearTokens_;
    QRegularExpression explicitCask_;
    QRegularExpression hashCask_;
    QRegularExpression allCaskTokens_;
};

// One name with a parser made for it, for callers parsing a single name.
ParsedProductName fromSupplierProduct(const SupplierProduct& row, const MappingConfig& config);
ParsedProductName fromShopifyTitle(const QString& title, const MappingConfig& config, const QString& variantTitle);

} // namespace ravelin
