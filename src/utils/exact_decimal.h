#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace ravelin {

// A decimal number held exactly: numerator ÷ 10^scale. Money and rates read from
// their texts this way are exact, so a sum worked from them rounds only where asked
// (£27.65 ÷ 10 is 2.765, which a double holds as 2.76499…).
struct ExactDecimal {
    static constexpr int kMostScale = 9;

    qint64 numerator = 0;
    int scale = 0;

    bool operator==(const ExactDecimal&) const = default;

    qint64 denominator() const;
    // The value × 10^places, rounded half away from zero.
    qint64 scaledTo(int places) const;
    // The value × 10^places exactly (a shift of the point).
    ExactDecimal shifted(int places) const;
    // Its shortest decimal text: no trailing zeros after the point, no point for a
    // whole number ("19", "0.2", "-1.5").
    QString text() const;
    double toDouble() const { return text().toDouble(); }
};

// Decimal text: an optional minus sign, digits, and an optional point with digits;
// blanks around it are ignored. None for anything else, and for more than 9 digits
// before the point (a billion or more); digits past kMostScale decimals are rounded
// half away from zero.
std::optional<ExactDecimal> readExactDecimal(QStringView text);

// A number field's text: digits with at most one point and at least one digit ("19.5",
// ".5", "30."), nothing else, so no sign, blank, comma or exponent gets through; read
// as readExactDecimal does.
std::optional<ExactDecimal> readUnsignedDecimal(QStringView text);

// The value's shortest decimal text read exactly (1.1 is 11/10, not the double's
// binary value); none for a value that is not finite or is a billion or more in size.
std::optional<ExactDecimal> exactDecimalOf(double value);

} // namespace ravelin
