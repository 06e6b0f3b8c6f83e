// The invoice import session's compliance offers: an AWRS reference and a VAT number
// read from a loaded PDF, saved on the supplier when the user agrees.
#include "providers/kernel_settings.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

// Builds an offer from the reference found and what the supplier already holds, asks, and saves
// only on a yes. The result is the offer's saved text once the save has finished; no supplier,
// nothing to offer and a refusal all give an empty result.
QCoro::Task<std::optional<QString>> InvoiceImportSession::offerScannedUrn(QStringList pages, ComplianceQuestion ask)
{
    const QPointer self(this);
    const std::optional<Supplier> held = supplier();
    if (!held)
        co_return std::nullopt;
    const std::optional<ComplianceOffer> offer = awrsOffer(findAwrsUrn(pages), held->name, held->awrsUrn);
    if (!offer)
        co_return std::nullopt;
    const bool yes = co_await ask(*offer);
    if (!self || !yes)
        co_return std::nullopt;
    co_await saveCompliance(offer->found, std::nullopt);
    co_return offer->saved;
}

QCoro::Task<std::optional<QString>> InvoiceImportSession::offerScannedVatNumber(QStringList pages, ComplianceQuestion ask)
{
    const QPointer self(this);
    const std::optional<Supplier> held = supplier();
    if (!held)
        co_return std::nullopt;
    // The business's own VAT number goes into the search with the pages; a blank setting is passed
    // as no number at all rather than as an empty one.
    const QString own = container_.read(vatNumberProvider).trimmed();
    const std::optional<FoundVatNumber> found = findVatNumber(pages, own.isEmpty() ? std::nullopt : std::optional(own));
    const std::optional<ComplianceOffer> offer = vatOffer(found, held->name, held->vatNumber);
    if (!offer)
        co_return std::nullopt;
    const bool yes = co_await ask(*offer);
    if (!self || !yes)
        co_return std::nullopt;
    co_await saveCompliance(std::nullopt, offer->found);
    co_return offer->saved;
}

// Reads the supplier again instead of using the copy held before the question, so edits made while
// it was open are kept. An empty argument leaves its field as it was.
QCoro::Task<> InvoiceImportSession::saveCompliance(std::optional<QString> awrsUrn, std::optional<QString> vatNumber)
{
    const std::optional<Supplier> before = supplier();
    if (!before)
        co_return;
    Supplier after = *before;
    if (awrsUrn)
        after.awrsUrn = awrsUrn;
    if (vatNumber)
        after.vatNumber = vatNumber;
    co_await container_.notifier(suppliersProvider).update(*before, after);
}

} // namespace ravelin
