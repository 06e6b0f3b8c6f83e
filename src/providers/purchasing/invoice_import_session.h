#pragma once

#include "models/purchasing/invoice_import_draft.h"
#include "models/suppliers/supplier.h"
#include "providers/purchasing/invoice_import_state.h"
#include "state/subscription.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The invoice import wizard for one supplier, without its widgets: the state every
// step shares, changing step (which saves the draft), Continue and Back, reading a
// file or pasted rows in, and the draft. Lives as long as its screen; closing it
// writes a draft save that was still waiting. Reading runs on the thread pool; a read
// that a later one overtakes is dropped.
class InvoiceImportSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kDraftDebounceMs = 600;

    InvoiceImportSession(state::ProviderContainer& container, QString supplierId, QObject* parent = nullptr);
    ~InvoiceImportSession() override;

    const QString& supplierId() const { return supplierId_; }
    const InvoiceImportState& state() const { return state_; }
    // Changes the state and redraws once.
    void update(const std::function<void(InvoiceImportState&)>& change);

    // The supplier of that id in the supplier list, or none.
    std::optional<Supplier> supplier() const;
    // "Import Invoice — " and the supplier's name (nothing after it for an unknown one).
    QString title() const;

    // Moves to the step (held to 0..5), redraws and saves the draft at once.
    void setStep(int step);
    // The step controls and the headers: Continue and Back as the state allows them, a
    // tap on a header only for a step before the open one.
    void continueStep();
    void back();
    void tapStep(int step);

    // Switches between a file and pasted rows, forgetting what was loaded.
    void setPasteMode(bool paste);
    // A picked or dropped file: one over kMaxServiceInvoicePdfBytes is refused before
    // it is read; then as loadFile.
    QCoro::Task<> loadFileAt(QString path);
    // Reads a file by the kind its name gives: a PDF's page texts, any other's preview;
    // the lines are emptied. A PDF that cannot be read leaves everything as it was and
    // says why; a spreadsheet that cannot be read loads without a preview and says why.
    QCoro::Task<> loadFile(QString name, QByteArray bytes);
    // Reads the pasted rows as a CSV file named "pasted_text.csv"; blank text does
    // nothing.
    QCoro::Task<> loadPastedText(QString text);
    // Fills the hint once from the supplier's saved finance-invoice hint, while the
    // hint is empty.
    void prefillHint();

    // The draft of the state now; its PDF is the loaded PDF's bytes.
    InvoiceImportDraft buildDraft() const;
    std::optional<QByteArray> draftPdf() const;
    // Saves the draft at once, unless saving is suspended, the import is committed, or
    // there is no AI reading with lines; a waiting save is dropped.
    void saveDraft();
    // Saves it 600 ms after the last of a run of quick edits.
    void saveDraftSoon();
    bool draftSavePending() const { return draftSaveTimer_.isActive(); }

signals:
    void changed();

private:
    // Starts a read that overtakes any before it; gives its number.
    quint64 startLoading();
    bool isLatest(quint64 load) const { return load == loadGeneration_; }
    void loadFailed(const QString& reason);

    state::ProviderContainer& container_;
    QString supplierId_;
    InvoiceImportState state_;
    QTimer draftSaveTimer_;
    quint64 loadGeneration_ = 0;
    state::Subscription templates_;
};

} // namespace ravelin
