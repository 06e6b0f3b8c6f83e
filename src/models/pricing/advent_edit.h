#pragma once

#include "models/pricing/advent_set.h"

#include <optional>

namespace ravelin {

// One edit of a set on the builder, kept so that it can be applied again to the set as
// another device left it: a line added, the donated flag of a variant's lines, a
// variant's lines removed, or the set's own cost and margin.
struct AdventEdit {
    enum class Kind { addLine, setDonated, removeVariant, setOverrides };

    Kind kind = Kind::addLine;
    AdventSetLine line; // addLine
    QString variantId; // setDonated, removeVariant
    bool donated = false; // setDonated
    std::optional<double> consumablesExVat; // setOverrides; none drops the override
    std::optional<double> marginPct; // setOverrides; none drops the override

    static AdventEdit add(AdventSetLine line) { return {Kind::addLine, std::move(line), {}, false, {}, {}}; }
    static AdventEdit donate(QString variantId, bool donated)
    {
        return {Kind::setDonated, {}, std::move(variantId), donated, {}, {}};
    }
    static AdventEdit remove(QString variantId) { return {Kind::removeVariant, {}, std::move(variantId), false, {}, {}}; }
    static AdventEdit overrides(std::optional<double> consumablesExVat, std::optional<double> marginPct)
    {
        return {Kind::setOverrides, {}, {}, false, consumablesExVat, marginPct};
    }

    // Applies the edit: a line is added only while the set is not full and holds no
    // line of its variant (so an edit applied twice adds it once).
    void applyTo(AdventSet& set) const;
};

} // namespace ravelin
