#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The cell, money, size and pack rules every reader of supplier price sheets and
// invoices shares: the price-sheet readers, the invoice rows and pasted orders. None of
// them fails: a value that does not read is absent.
namespace ravelin {

// The cell at the column, trimmed; empty text for no column, a negative one, or one at
// or past the row's end.
QStringView cellText(const QStringList& row, std::optional<qint64> column);
// The text, none when empty.
std::optional<QString> textOrNone(QStringView text);

// Pounds from a price cell. The signs £, $ and € and all white space are dropped. When
// both a comma and a point remain, the later of the two marks is the decimal mark; a
// point alone is a decimal mark; a comma alone is the decimal mark when it is the last
// comma and one or two digits follow it to the end (2,50 and 1.234,50 are European
// prices, 1,250 is twelve hundred and fifty). Every other mark groups thousands. What is
// left must read as a decimal number: 12.50 GBP is no price.
std::optional<double> readMoney(QStringView text);

// A decimal number written plainly (an optional sign, digits with an optional point,
// an optional exponent), blanks around it allowed; none for anything else, and for a
// number too large to hold.
std::optional<double> readDecimal(QStringView text);

// A whole number: an integer, or a decimal number without a fractional part (6.0 is
// 6); none for 6.5, text, or a number beyond 2^53 in size.
std::optional<qint64> readWholeNumber(QStringView text);

// A strength cell: every "%" dropped, then read as a decimal number (40% and 40 % are 40).
std::optional<double> readAbv(QStringView text);

// A bottle size in centilitres ("70cl"): a number with an optional unit (cl, ml, l,
// litre, litres, ltr, in any case); without a unit a number below 3 counts as litres,
// else as centilitres; rounded half away from zero. Text that is not such a size is
// kept trimmed (20 x 5cl); none and blank text give none.
std::optional<QString> normaliseUnitSize(const std::optional<QString>& text);
// The same of text that is there (blank text gives none).
std::optional<QString> normaliseUnitSizeText(QStringView text);

// The first "<count> x <size><unit>" in a product name (6 x 70CL, 12x1 litre): the count
// and the size as the number and the unit written in lower case, the unit the first of
// cl, ml and l that the text continues with (12 x 1 litre gives "1l").
struct PackInName {
    std::optional<qint64> pack;
    std::optional<QString> size;

    bool operator==(const PackInName&) const = default;
};
PackInName extractPackFromDescription(QStringView name);

} // namespace ravelin
