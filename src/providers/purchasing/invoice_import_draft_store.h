#pragma once

#include "models/purchasing/invoice_import_draft.h"
#include "providers/ordered_box_writer.h"
#include "state/provider.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::platform {
class BoxStore;
}

namespace ravelin {

// A draft as stored, with its invoice PDF when one is kept for it.
struct StoredInvoiceDraft {
    InvoiceImportDraft draft;
    std::optional<QByteArray> pdf;
};

// This device's invoice import drafts in the box "invoice_import_draft", one per store
// and supplier, each with its PDF under a key of its own beside it. Writes go one after
// another off the UI thread; a PDF is written only when it is another than the one last
// written for its draft. Every failure of the box is logged and otherwise ignored: a
// draft that cannot be read counts as none, and a box that start-up has not opened
// holds none and takes nothing.
class InvoiceImportDraftStore {
public:
    explicit InvoiceImportDraftStore(platform::BoxStore* boxes);

    // Replaces the draft of its supplier and store; with a PDF it is kept beside the
    // draft (and the draft names it), without one any earlier PDF is removed.
    void save(InvoiceImportDraft draft, const QString& storeId, const std::optional<QByteArray>& pdf);
    // The draft of the store-id key, else the one of the bare supplier id while the
    // store id is not empty; only one whose reading holds a line. Read after the writes
    // asked for before, off the UI thread.
    QCoro::Task<std::optional<StoredInvoiceDraft>> load(QString supplierId, QString storeId);
    // Deletes the draft and its PDF under both keys.
    void clear(const QString& supplierId, const QString& storeId);
    // Resumes once every write asked for so far is on disk.
    QCoro::Task<> written();

private:
    std::optional<platform::Box> box() const;

    platform::BoxStore* boxes_;
    OrderedBoxWriter writer_;
    // By draft key, the PDF last written beside it (the same bytes, shared).
    QHash<QString, QByteArray> pdfWritten_;
};

extern const state::Provider<std::shared_ptr<InvoiceImportDraftStore>> invoiceImportDraftStoreProvider;

} // namespace ravelin
