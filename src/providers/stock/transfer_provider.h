#pragma once

#include "models/stock/transfer_state.h"
#include "state/notifier.h"
#include "state/provider.h"

namespace ravelin {

// The transfer under preparation, shared by the restock screen and the picking list.
// Every change but setError clears the error, so a failed submission's message goes
// with the next change.
class TransferNotifier : public state::Notifier<TransferState> {
    Q_OBJECT
public:
    TransferState build(state::Ref&) override { return {}; }

    // A new storage location empties the lines (and starts a new transfer); a new shop
    // location keeps them.
    void setFromLocation(ShopifyLocation location);
    void setToLocation(ShopifyLocation location);
    void setItems(QList<TransferItem> items);
    // Replaces the line at the index by its copy with the new figures; an index outside
    // the lines does nothing.
    void updateItem(qsizetype index, qint64 quantity, std::optional<qint64> foundStock = {});
    // A transfer submitted for the first time is given its id here.
    void setSubmitting();
    // The submission goes on as the journal's transfer of that id (an unfinished one).
    void resumeTransfer(QString transferId);
    // Stores the error and ends the submission.
    void setError(QString error);
    // Ends the submission without an error (a question to the user comes first).
    void stopSubmitting();
    // The transfer the state named was given up: its lines stay, and the next submission
    // is a new transfer.
    void forgetTransfer();
    void reset();

private:
    // The current state without its error.
    TransferState next() const;
};

// Built once for the application's run and kept while no screen shows it.
extern const state::NotifierProvider<TransferNotifier> transferProvider;

} // namespace ravelin
