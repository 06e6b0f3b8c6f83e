#include "providers/suppliers/supplier_invoices_provider.h"

#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "state/provider_container.h"

#include <algorithm>

namespace ravelin {

const state::Provider<QList<SupplierInvoice>> supplierInvoicesProvider(
    QStringLiteral("supplierInvoicesProvider"), [](state::Ref& ref) {
        const auto payables = ref.watch(areaRegistryProvider)->services().find<SupplierPayables>();
        return payables ? payables->watchInvoices(ref) : QList<SupplierInvoice>();
    });

const state::Family<state::Provider<QList<SupplierInvoice>>, QString> supplierInvoicesForProvider(
    QStringLiteral("supplierInvoicesForProvider"),
    [](state::Ref& ref, const QString& supplierId) {
        QList<SupplierInvoice> mine;
        for (const SupplierInvoice& entry : ref.watch(supplierInvoicesProvider)) {
            if (entry.supplierId == supplierId)
                mine.append(entry);
        }
        std::stable_sort(mine.begin(), mine.end(), [](const SupplierInvoice& a, const SupplierInvoice& b) {
            return a.invoiceDate > b.invoiceDate;
        });
        return mine;
    },
    state::Lifetime::Disposable);

} // namespace ravelin
