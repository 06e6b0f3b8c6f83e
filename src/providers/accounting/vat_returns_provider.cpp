/*
 * Supplies the list of VAT returns by giving the shared store-loading base the store id, the
 * repository and a load step.
 */
#include "providers/accounting/vat_returns_provider.h"

#include "providers/accounting/accounting_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/accounting/firestore_vat_returns_repository.h"

namespace ravelin {

const state::NotifierProvider<VatReturnsNotifier> vatReturnsProvider(QStringLiteral("vatReturnsProvider"));

VatReturnsNotifier::VatReturnsNotifier()
    : StoreLoadedNotifier(storeIdProvider, vatReturnsRepositoryProvider, QStringLiteral("vat-returns-load"))
{
}

QCoro::Task<QList<VatReturn>> VatReturnsNotifier::load(const FirestoreVatReturnsRepository& repository) const
{
    // Hands on the repository's own task without awaiting it, so this function keeps no coroutine
    // frame.
    return repository.getAll();
}

} // namespace ravelin
