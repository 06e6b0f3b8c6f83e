#include "providers/suppliers/supplier_invoices_provider.h"

#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "state/provider_container.h"

#include <algorithm>

namespace ravelin {

const state::Provider<QList<SupplierInvoiceEntry>> supplierInvoiceEntriesProvider(
    QStringLiteral("supplierInvoiceEntriesProvider"), [](state::Ref& ref) {
        const auto payables = ref.watch(areaRegistryProvider)->services().find<SupplierPayables>();
        return payables ? payables->watchInvoices(ref) : QList<SupplierInvoiceEntry>();
    });

const state::Family<state::Provider<QList<SupplierInvoiceEntry>>, QString> supplierInvoicesForProvider(
    QStringLiteral("supplierInvoicesForProvider"),
    [](state::Ref& ref, const QString& supplierId) {
        QList<SupplierInvoiceEntry> mine;
        for (const SupplierInvoiceEntry& entry : ref.watch(supplierInvoiceEntriesProvider)) {
            if (entry.supplierId == supplierId)
                mine.append(entry);
        }
        std::stable_sort(mine.begin(), mine.end(), [](const SupplierInvoiceEntry& a, const SupplierInvoiceEntry& b) {
            return a.invoiceDate > b.invoiceDate;
        });
        return mine;
    },
    state::Lifetime::Disposable);

} // namespace ravelin
