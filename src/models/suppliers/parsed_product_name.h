#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// A spirit product's name taken apart for matching.
struct ParsedProductName {
    // The independent bottler at the start of the name, spelt as the vocabulary lists it.
    std::optional<QString> bottler;
    // The canonical distillery; failing one, the canonical the rest of the name
    // resolves to, else that rest itself when it is not empty.
    std::optional<QString> distillery;
    std::optional<int> ageYears;
    std::optional<int> sizeMl;
    std::optional<double> abv; // percent
    std::optional<int> vintageYear; // the year distilled, or the first of a range
    std::optional<int> bottledYear; // the second year of a range
    std::optional<QString> caskNumber; // as written
    // What is left of the name after every extraction, normalised (may be empty).
    QString normalisedName;

    bool operator==(const ParsedProductName&) const = default;
};

} // namespace ravelin
