#include "utils/suppliers/supplier_list_view.h"

#include <algorithm>

namespace ravelin {

namespace {

bool matches(const Supplier& s, const QString& needle)
{
    if (s.name.toLower().contains(needle))
        return true;
    return std::any_of(s.brands.begin(), s.brands.end(), [&](const QString& b) { return b.toLower().contains(needle); });
}

std::optional<QChar> initial(const Supplier& s)
{
    if (s.name.isEmpty())
        return std::nullopt;
    const QString first = s.name.left(1).toUpper();
    if (first.size() != 1 || first[0] < QLatin1Char('A') || first[0] > QLatin1Char('Z'))
        return std::nullopt;
    return first[0];
}

} // namespace

SupplierListView supplierListView(QList<Supplier> suppliers, const QString& query, bool service, std::optional<QChar> letter)
{
    const auto byName = [](const Supplier& a, const Supplier& b) { return a.name < b.name; };
    // The supplier list is held in this order already.
    if (!std::is_sorted(suppliers.cbegin(), suppliers.cend(), byName))
        std::stable_sort(suppliers.begin(), suppliers.end(), byName);
    const QString needle = query.trimmed().toLower();
    SupplierListView view;
    view.shown.reserve(suppliers.size());
    for (const Supplier& s : suppliers) {
        if ((!needle.isEmpty() && !matches(s, needle)) || s.isService != service)
            continue;
        const std::optional<QChar> first = initial(s);
        if (first)
            view.letters.insert(*first);
        if (!letter || first == letter)
            view.shown << s;
    }
    return view;
}

} // namespace ravelin
