/*
 * Applies one recorded edit to a set in place, reading only the fields that belong to the edit's
 * kind. Lines are found by variant id and not by position, so an edit still fits a set whose lines
 * have moved.
 */
#include "models/pricing/advent_edit.h"

namespace ravelin {

void AdventEdit::applyTo(AdventSet& set) const
{
    switch (kind) {
    case Kind::addLine:
        if (!set.isFull() && !set.holdsVariant(line.variantId))
            set.lines.append(line);
        return;
    case Kind::setDonated:
        for (AdventSetLine& each : set.lines) {
            if (each.variantId == variantId)
                each.donated = donated;
        }
        return;
    case Kind::removeVariant:
        set.lines.removeIf([this](const AdventSetLine& each) { return each.variantId == variantId; });
        return;
    case Kind::setOverrides:
        set.consumablesExVat = consumablesExVat;
        set.marginPct = marginPct;
        return;
    }
}

} // namespace ravelin
