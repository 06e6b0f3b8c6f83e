/*
 * Holds the transfer being prepared and changes it by altering a copy of the state and handing
 * that to setState(). The transfer id links the lines to a journal entry: it is given at the first
 * submission, outlives an error or a stopped submission, and goes with a new storage location,
 * forgetTransfer() or reset().
 */
#include "providers/stock/transfer_provider.h"

#include "platform/ids.h"

namespace ravelin {

const state::NotifierProvider<TransferNotifier> transferProvider(QStringLiteral("transferProvider"));

TransferState TransferNotifier::next() const
{
    TransferState next = state();
    next.error.reset();
    return next;
}

void TransferNotifier::setFromLocation(ShopifyLocation location)
{
    TransferState s = next();
    s.fromLocation = std::move(location);
    s.items.clear();
    s.transferId.reset();
    setState(std::move(s));
}

void TransferNotifier::setToLocation(ShopifyLocation location)
{
    TransferState s = next();
    s.toLocation = std::move(location);
    setState(std::move(s));
}

void TransferNotifier::setItems(QList<TransferItem> items)
{
    TransferState s = next();
    s.items = std::move(items);
    setState(std::move(s));
}

void TransferNotifier::updateItem(qsizetype index, qint64 quantity, std::optional<qint64> foundStock)
{
    // With 3 lines, 0 to 2 are accepted. Returning before next() also leaves a shown error in
    // place.
    if (index < 0 || index >= state().items.size())
        return;
    TransferState s = next();
    s.items[index] = s.items[index].withQuantity(quantity, foundStock);
    setState(std::move(s));
}

void TransferNotifier::setSubmitting()
{
    TransferState s = next();
    s.isSubmitting = true;
    // A second try keeps the id and so goes on with the same transfer; a fresh id would make it a
    // new one.
    if (!s.transferId)
        s.transferId = platform::uuidV4();
    setState(std::move(s));
}

void TransferNotifier::stopSubmitting()
{
    TransferState s = next();
    s.isSubmitting = false;
    setState(std::move(s));
}

void TransferNotifier::forgetTransfer()
{
    TransferState s = next();
    s.transferId.reset();
    s.isSubmitting = false;
    setState(std::move(s));
}

void TransferNotifier::resumeTransfer(QString transferId)
{
    TransferState s = next();
    s.transferId = std::move(transferId);
    setState(std::move(s));
}

void TransferNotifier::setError(QString error)
{
    // transferId is left alone, so the next submission can pick up the unfinished transfer.
    TransferState s = state();
    s.error = std::move(error);
    s.isSubmitting = false;
    setState(std::move(s));
}

void TransferNotifier::reset() { setState({}); }

} // namespace ravelin
