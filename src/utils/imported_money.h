#pragma once

#include "utils/exact_decimal.h"

#include <QString>
#include <QStringView>

#include <optional>

// How an amount written in a file or pasted text from outside is read: the historic
// invoice list, the old requests sheet and a pasted order share this one rule, so "12,50"
// means the same, and is refused the same way, wherever it is met.
namespace ravelin::imported_money {

// What a cell reads as: an amount in pounds held exactly, nothing (an empty cell) or a
// refusal saying why the text is no amount.
struct Reading {
    std::optional<ExactDecimal> amount;
    QString refusal;

    bool operator==(const Reading&) const = default;

    bool isEmpty() const { return !amount && refusal.isEmpty(); }
    bool isRefused() const { return !refusal.isEmpty(); }
};

// Pounds: "£" and "GBP" (any letter case) and blanks anywhere are dropped; an optional
// minus sign ("-" or "−"), then digits with an optional point and decimals. A comma
// separates thousands only in groups of three before the point ("1,250", "1,250.00");
// any other comma ("12,50", "1,25,000", "1.234,50") is refused, as is any other text and
// more than 9 digits before the point.
Reading read(QStringView cell);

// The amount in whole pence; none for one that has more than whole pence ("12.505";
// "12.500" is 1250).
std::optional<qint64> penceOf(const ExactDecimal& amount);

} // namespace ravelin::imported_money
