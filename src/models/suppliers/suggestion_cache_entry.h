#pragma once

#include <QString>
#include <QVariantMap>

namespace ravelin {

// How sure a match of a catalogue row to a shop variant is, best first; stored by index.
enum class MatchConfidence { high, medium, low };

// The cached best match of one catalogue row to a shop variant.
struct SuggestionCacheEntry {
    QString productId; // "p"
    QString variantId; // "v"
    MatchConfidence confidence = MatchConfidence::low; // "c"
    qint64 score = 0; // "s", points
    QString reason; // "r"
    QString stamp; // "st", the matching run that made it

    bool operator==(const SuggestionCacheEntry&) const = default;

    // Always all six keys.
    QVariantMap toMap() const;
    // "c" and "s" take any number, cut to a whole one; "r" and "st" default to "".
    // Fails on a missing "p", "v", "c" or "s", and on a confidence index outside 0..2.
    static SuggestionCacheEntry fromMap(const QVariantMap& map);
};

} // namespace ravelin
