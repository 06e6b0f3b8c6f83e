#pragma once

#include <QString>

#include <optional>

namespace ravelin {

// The same double QString::toDouble gives (and `ok` the same), worked out at once for the
// usual price text ("24.99": digits and at most one point, 15 digits or fewer).
double reportDecimal(const QString& text, bool* ok);

// The title with each character case-folded as QString::compare(…, Qt::CaseInsensitive)
// folds it: the plain order of two such keys is that comparison's order.
QString caseFoldedKey(const QString& text);

// A title to sort by, in the order of QString::compare(…, Qt::CaseInsensitive): its
// first four case-folded code units are held in one number, so that most comparisons
// in a sort are of two numbers; titles that begin alike are compared by their folded
// keys, each made once, when first needed.
struct FoldedTitle {
    quint64 prefix = 0;
    const QString* text = nullptr;
    mutable std::optional<QString> key;

    int compare(const FoldedTitle& other) const
    {
        if (prefix != other.prefix)
            return prefix < other.prefix ? -1 : 1;
        if (!key)
            key = caseFoldedKey(*text);
        if (!other.key)
            other.key = caseFoldedKey(*other.text);
        return key->compare(*other.key);
    }
};
// The title must outlive the key.
FoldedTitle foldedTitle(const QString& text);

} // namespace ravelin
