/*
 * Shortens a location name to the label of the first known word it holds, or else by cutting it.
 */
#include "utils/location_label.h"

#include <array>

namespace ravelin {

QString abbrevLocation(const QString& name)
{
    static const std::array<std::pair<QString, QString>, 4> kKnown = {{
        {QStringLiteral("storage"), QStringLiteral("Storage")},
        {QStringLiteral("shop"), QStringLiteral("Shop")},
        {QStringLiteral("bar"), QStringLiteral("Bar")},
        {QStringLiteral("private"), QStringLiteral("Private")},
    }};
    // Words match inside longer ones: "Workshop" gives "Shop". "Shop storage" gives "Storage",
    // since that entry is tried first.
    const QString lower = name.toLower();
    for (const auto& [word, label] : kKnown) {
        if (lower.contains(word))
            return label;
    }
    if (name.size() <= 8)
        return name;
    // A character outside the basic plane is not cut in half.
    const qsizetype kept = name.at(6).isHighSurrogate() ? 6 : 7;
    return name.left(kept) + QStringLiteral("\u2026");
}

} // namespace ravelin
