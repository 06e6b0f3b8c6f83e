#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/draft_order.h"

#include <QString>

#include <optional>

// How the bar tab screens name and find what goes on a tab.
namespace ravelin {

// The title without a leading bar name and the hyphens and blanks after it
// ("Brindle's Bar - Gin 2.5cl" → "Gin 2.5cl", any case): suggestions, printouts, cards.
QString withoutBarName(const QString& title);
// A tab line's title without a leading bar name followed by a hyphen or an en dash,
// blanks around it optional ("Brindle's Bar – Rum" → "Rum"; "Brindle's Bar Rum" stays).
QString barLineTitle(const QString& title);

// The products whose title, or a variant's barcode or SKU, contains the query, all
// lower-cased (the query is not trimmed); every product for an empty query. In the
// list's order.
Catalogue matchingBarProducts(const Catalogue& products, const QString& query);
// The products whose title alone contains the query, lower-cased.
Catalogue matchingTitles(const Catalogue& products, const QString& query);

// The product's stock at the location, summed over its variants: none without a
// location or when none of its variants is tracked.
std::optional<qint64> stockAt(const ShopifyProduct& product, const std::optional<QString>& locationId);

// The units on the tab of the product's variants.
qint64 quantityOnTab(const DraftOrder& tab, const ShopifyProduct& product);

// A line's value in pence: its quantity times its unit price in whole pence.
qint64 lineValuePence(qint64 quantity, double unitPrice);

} // namespace ravelin
