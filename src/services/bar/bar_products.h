#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

struct BarShotPricing;
struct ShopifyProduct;

// A bar product made from a bottle: what the online store is asked to create.
struct NewBarProduct {
    static inline const QString kUnitSize = QStringLiteral("2.5cl");
    static inline const QString kTemplateSuffix = QStringLiteral("brindle-s-bar");
    static inline const QString kBarTag = QStringLiteral("bar");
    // The label queue names a bar product's source so.
    static inline const QString kSupplierName = QStringLiteral("Brindle's Bar");

    QString title;
    QString vendor;
    QString productType;
    QStringList tags;
    QString descriptionHtml;
    double price = 0;
    double cost = 0;

    bool operator==(const NewBarProduct&) const = default;
};

// "Brindle's Bar - " and the bottle's title with its first size mention (a number,
// blanks, then cl, ml or l) made "2.5cl".
QString barProductTitle(const QString& bottleTitle);
// The size in whole cl of the first size mention of the title (halves away from zero),
// 70 without one; at most 9999.
int guessSizeCl(const QString& title);
// The bar product of a bottle: its title, vendor, type ("Spirits" without one), tags
// (without repeats, then "bar" unless a tag is exactly that), description, and the
// shot's price and cost.
NewBarProduct barProductFrom(const ShopifyProduct& bottle, const BarShotPricing& pricing);

// Whether every word of the query occurs in the title, in any order, inside longer
// words too, ignoring case.
bool productMatchesQuery(const QString& title, const QString& query);

} // namespace ravelin
