#include "utils/purchasing/recent_invoice_suppliers.h"

#include <QHash>

#include <algorithm>

namespace ravelin {

namespace {

constexpr qsizetype kRecentInvoiceSuppliers = 5;

struct InvoiceUse {
    QString supplierId;
    qint64 count = 0;
    std::optional<QDateTime> lastUsed;
};

} // namespace

QList<Supplier> recentInvoiceSuppliers(const QList<Supplier>& suppliers, const QList<SupplierParsingTemplate>& templates)
{
    QHash<QString, const Supplier*> byId;
    for (const Supplier& supplier : suppliers)
        byId.insert(supplier.id, &supplier);
    QList<InvoiceUse> uses;
    QHash<QString, qsizetype> useAt;
    for (const SupplierParsingTemplate& t : templates) {
        if (t.templateType != SupplierParsingTemplate::kInvoice && t.templateType != SupplierParsingTemplate::kFinancialInvoice)
            continue;
        if (!byId.contains(t.supplierId))
            continue;
        const auto at = useAt.constFind(t.supplierId);
        if (at == useAt.cend()) {
            useAt.insert(t.supplierId, uses.size());
            uses.append({t.supplierId, t.successCount, t.lastUsedAt});
            continue;
        }
        InvoiceUse& use = uses[*at];
        use.count = std::max(use.count, t.successCount);
        if (t.lastUsedAt && (!use.lastUsed || *t.lastUsedAt > *use.lastUsed))
            use.lastUsed = t.lastUsedAt;
    }
    std::stable_sort(uses.begin(), uses.end(), [](const InvoiceUse& a, const InvoiceUse& b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (a.lastUsed.has_value() != b.lastUsed.has_value())
            return a.lastUsed.has_value();
        return a.lastUsed && *a.lastUsed > *b.lastUsed;
    });
    QList<Supplier> recent;
    for (qsizetype i = 0; i < std::min(kRecentInvoiceSuppliers, uses.size()); ++i)
        recent.append(*byId.value(uses.at(i).supplierId));
    return recent;
}

QList<Supplier> suppliersByName(QList<Supplier> suppliers)
{
    std::stable_sort(suppliers.begin(), suppliers.end(), [](const Supplier& a, const Supplier& b) { return a.name < b.name; });
    return suppliers;
}

} // namespace ravelin
