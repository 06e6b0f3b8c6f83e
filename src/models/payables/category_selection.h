#pragma once

#include "models/bank_category.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace ravelin {

// What a line or a rule is categorised as: a fixed category, or a custom category,
// which records carry as `other` with the custom category's id.
struct CategorySelection {
    BankCategory category = BankCategory::uncategorised;
    std::optional<QString> customCategoryId;

    // Uncategorised with no custom category: the selection of no category.
    bool isNone() const { return category == BankCategory::uncategorised && !customCategoryId; }

    // A custom selection equals another of the same custom category, whatever either's
    // category; it never equals a plain one. Plain ones are equal by their category.
    friend bool operator==(const CategorySelection& a, const CategorySelection& b)
    {
        if (a.customCategoryId || b.customCategoryId)
            return a.customCategoryId == b.customCategoryId;
        return a.category == b.category;
    }
};

inline size_t qHash(const CategorySelection& selection, size_t seed = 0)
{
    return selection.customCategoryId ? ::qHash(*selection.customCategoryId, seed) : ::qHash(int(selection.category), seed);
}

} // namespace ravelin
