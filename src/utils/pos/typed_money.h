#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// How the till reads an amount typed into one of its money fields. Every field reads
// through this one rule and works in whole pence from there on.
namespace ravelin::typed_money {

// The most any till amount may be: £1,000,000.00.
inline constexpr qint64 kMostPence = 100'000'000;
// Digits before the point an amount field keeps: enough for the most, never more.
inline constexpr int kMostWholeDigits = 7;

// The message beside a field whose amount is above the most.
QString aboveMostMessage();

// What a field's text reads as: an amount, nothing (an empty field) or a refusal with
// the message to show beside the field.
struct Reading {
    std::optional<qint64> pence;
    QString refusal;

    bool operator==(const Reading&) const = default;

    bool isEmpty() const { return !pence && refusal.isEmpty(); }
    bool isRefused() const { return !refusal.isEmpty(); }

    static Reading amount(qint64 pence) { return {pence, QString()}; }
    static Reading refused(QString message) { return {std::nullopt, std::move(message)}; }
};

// Pounds and pence: blanks around it and a leading "£" ignored; commas (or blanks)
// between groups of three digits are thousands separators; a single comma before one
// or two final digits is a decimal point when the text has no point ("20,50"); at most
// two digits after the point. A minus sign, letters, a second point, a third decimal
// or more than £1,000,000.00 is refused with its reason. Whitespace alone is empty.
Reading read(const QString& text);

} // namespace ravelin::typed_money
