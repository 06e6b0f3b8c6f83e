#pragma once

#include "models/online_store/shopify_order.h"

#include <QDate>
#include <QString>

#include <optional>

namespace ravelin {

// Reads a date with a pattern of "d", "dd", "MM", "MMM", "MMMM" and "yyyy" fields and
// literal characters, leniently: the pattern must match from the start of the text and
// whatever follows is ignored; numbers take as many digits as stand there; a day or
// month beyond its range rolls over into the next month or year ("31/02/2025" is 3
// March 2025); month names are the English ones, "January" or "Jan", letter for letter
// ("Sep" for September); without a day it is the first of the month; a short year is
// read as it stands ("25" is the year 25). Locale-free, unlike QDate::fromString.
std::optional<QDate> readDateLeniently(const QString& text, const QString& pattern);

// The date of a tasting event the order books: from the first line whose product type
// starts with "tasting" (any case) that yields one, its variant title before its title,
// each read whole in the accepted formats, else at the first date-like stretch inside.
std::optional<QDate> tastingDateOf(const ShopifyOrder& order);

} // namespace ravelin
