#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/shopify_location.h"
#include "models/purchasing/invoice_import_draft.h"
#include "providers/purchasing/invoice_import_draft_store.h"
#include "models/suppliers/supplier.h"
#include "providers/purchasing/invoice_import_state.h"
#include "providers/suppliers/supplier_payables.h"
#include "state/subscription.h"
#include "utils/purchasing/compliance_offers.h"
#include "utils/purchasing/invoice_rows.h"
#include "utils/purchasing/receipt_guidance.h"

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
    state::ProviderContainer& container() const { return container_; }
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

    // Stock receipt. The receipt mode in force (the setting's), the default receiving
    // location among the locations loaded, and the seeding of every line's rows (after
    // a parse, a change of mode or fill, and on entering the step with nothing seeded).
    QList<ShopifyLocation> locations() const;
    ReceiptMode receiptMode() const;
    std::optional<QString> resolveDefaultLocationId() const;
    void initAllocations();
    // Seeds one line again after its quantity is confirmed: split gives the shop 0.
    void reseedLineAllocation(qsizetype line);
    bool hasInvalidAllocations() const;
    // Why Continue is held on this step and what to do, or nothing.
    QString receiptBlockedText() const;
    // Stores the mode as the store's preference and seeds every line again.
    void setReceiptMode(ReceiptMode mode);
    void setSplitFill(SplitFill fill);
    // Takes the typed quantity as the line's confirmed one, seeds the line again and
    // saves the draft at once; false, changing nothing, when it is no whole number of
    // at least 0.
    bool confirmQty(qsizetype line, const QString& text);
    // The payables invoice's amount as typed on the Confirm step ("1,656.00", "165.60");
    // false, changing nothing, when it is no amount of whole pence. An empty text goes
    // back to the amount as read.
    bool setPayablesAmount(const QString& text);

    // The allocation rows of a line. Each is held to 0..kMaxAllocationQty; with two
    // rows the other follows. Only the receive tick saves the draft (debounced).
    void setReceiveStock(qsizetype line, bool receive);
    void setAllocationQty(qsizetype line, qsizetype row, qint64 qty);
    void stepAllocationQty(qsizetype line, qsizetype row, qint64 delta);
    void setAllocationLocation(qsizetype line, qsizetype row, const QString& locationId);
    void addAllocationRow(qsizetype line);
    void removeAllocationRow(qsizetype line, qsizetype row);

    // Linking. The shop's products without the bar's, the maps of their prices and
    // costs, and the matcher over the supplier's catalogue rows.
    Catalogue linkableProducts() const;
    QList<SupplierProduct> supplierRows() const;
    // Ties the line at that position (when it still holds that line) to the variant:
    // the catalogue row is mapped (an unmatched line's row added first) and mirrored to
    // the product's backup; the line's figures are worked out afresh and its rows
    // seeded. The catalogue change stays when the line has gone meanwhile. Fails,
    // changing no line, when the matched row is no longer in the catalogue.
    QCoro::Task<> linkLine(qsizetype position, InvoiceLine line, ShopifyProduct product, QString variantId);
    // Takes the line's match away and forgets its row's mapping; gives "Match removed
    // from "…"", or none when the line has gone.
    std::optional<QString> clearMatch(qsizetype position, const InvoiceLine& line);

    // Column roles and the parse of a CSV, spreadsheet or pasted invoice.
    void setColumnRole(int column, ColumnRole role);
    void setHeaderRowsText(const QString& text);
    void setSinglesSuffix(const QString& suffix);
    void setExtractPackFromName(bool extract);
    SupplierParsingTemplate buildTemplate() const;
    // Applies the supplier's stored invoice template, when its layout is one.
    void applyTemplatePrefill();
    // Parses the loaded file on the thread pool into lines, saves the template and
    // seeds the rows. A file the reader refuses throws, the lines left empty.
    QCoro::Task<> runParse();
    // Keeps the AI hint (trimmed; a blank one is not saved) for the supplier.
    void saveInvoiceHint(const QString& hint);

    // The AI reading of a loaded PDF: its text, then, when that fails, its page images;
    // the lines then made from the reading. Without an AI key it gives
    // kNoAiKeyMessage and reads nothing.
    QCoro::Task<std::optional<QString>> runLlmExtraction();
    QCoro::Task<> runPdfLlmParse(InvoiceExtractResult result);

    // Resuming: the question asked of the stored draft (none when there is none), and
    // putting a draft back; gives the message to show and whether it stays long.
    struct Resumed {
        QString message;
        bool longMessage = false;
    };
    using ResumeQuestion = std::function<QCoro::Task<bool>(QString text)>;
    QCoro::Task<> maybeOfferResume(ResumeQuestion ask, std::function<void(Resumed)> tell);
    QCoro::Task<Resumed> restoreDraft(StoredInvoiceDraft stored);
    QString resumeQuestion(const InvoiceImportDraft& draft) const;

    // The purchase-order choice: the supplier's sent orders offered, newest first.
    QList<SupplierOrder> offeredOrders() const;
    void setPoMode(PoMode mode);
    void selectPurchaseOrder(const QString& orderId);

    // The invoice to record by hand in the register, filled from the import, while the
    // import makes no finance invoice of its own: not read from a PDF it keeps, or
    // committed without one. None without lines or a supplier.
    std::optional<StockInvoice> invoiceToRecord() const;

    // Lines needing action: the add-to-catalogue tick of a product name, saved at once.
    void setAddToCatalogue(const QString& productName, bool add);
    // "2 products will be created and stocked for …", or nothing when none is ticked.
    QString productsToCreateLine() const;

    // The price review. The rounding mode and the small-rise rule are the store's
    // settings; picks, overrides and pack corrections save the draft at once, ticks and
    // "Select all" / "None" 600 ms later.
    pricing::RoundMode roundMode() const;
    void setRoundMode(pricing::RoundMode mode);
    bool applySmallRises() const;
    void setIgnoreSmallRises(bool ignore);
    // The positions of the lines the review lists, in line order.
    QList<qsizetype> priceReviewPositions() const;
    void pickSellPrice(qsizetype line, double price);
    // A new cost as typed (none clears the override); ticks nothing.
    void setCostOverride(qsizetype line, std::optional<double> cost);
    void clearSellOverride(qsizetype line);
    // A corrected pack size (none clears it): the ticks worked out again and the stock
    // seeded afresh on the next move into the receipt.
    void correctPackSize(qsizetype line, std::optional<qint64> packSize);
    void setUpdateCost(qsizetype line, bool update);
    void setUpdateSell(qsizetype line, bool update);
    void selectAllReview();
    void selectNoneReview();

    // The commit. The two checks come first: unconfirmed quantities (the dialog, then
    // the Stock Receipt step) and duplicate actions (the dialog, then the Price Review
    // step); then, when the invoice's number is already in the supplier's register, or
    // the invoice (its number, else its file) was committed before, the question whether
    // to commit it again (no by default); while another device commits it, its claim
    // says who does. An unfinished commit of this invoice is finished, never another
    // invoice's. Without an online-store connection it says "Not connected to Shopify";
    // with the supplier gone it does nothing.
    using Notice = std::function<QCoro::Task<>(QString title, QString text)>;
    using Confirm = std::function<QCoro::Task<bool>(QString text)>;
    QCoro::Task<> commitChanges(Notice notice, Confirm confirm);
    // Ends this invoice's unfinished commit without doing more.
    QCoro::Task<> giveUpCommit(QString why);
    // Compliance details of a loaded PDF: the AWRS reference, then the VAT number found
    // in its page texts, each offered through `ask` when the supplier holds none or
    // another; a yes saves it at once and gives the message to show. Nothing without a
    // supplier, or once the session has gone.
    using ComplianceQuestion = std::function<QCoro::Task<bool>(ComplianceOffer offer)>;
    QCoro::Task<std::optional<QString>> offerScannedUrn(QStringList pages, ComplianceQuestion ask);
    QCoro::Task<std::optional<QString>> offerScannedVatNumber(QStringList pages, ComplianceQuestion ask);
    // Stores the supplier with the values given in place of its own (a value not given
    // keeps the supplier's); nothing for a supplier no longer listed.
    QCoro::Task<> saveCompliance(std::optional<QString> awrsUrn, std::optional<QString> vatNumber);

    // Rolls the committed import back from its record (nothing without one, or while a
    // rollback runs or after one finished); a failure leaves "Rollback error: " and why.
    QCoro::Task<> rollBack();

signals:
    void changed();
    // A PDF with page texts has loaded: its compliance details may be offered.
    void pdfLoaded(QStringList pageTexts);

private:
    // Starts a read that overtakes any before it; gives its number.
    quint64 startLoading();
    bool isLatest(quint64 load) const { return load == loadGeneration_; }
    void loadFailed(const QString& reason);

    // Reads rows into lines with the supplier's rows, the price map and the options
    // (the cost map and the matcher); run on the thread pool.
    using InvoiceRowsReading = std::function<InvoiceParseResult(
        const QList<SupplierProduct>& rows, const QHash<QString, double>& prices, const InvoiceRowsOptions& options)>;
    // The maps and the supplier's rows gathered here, the catalogue parsed once and the
    // rows read on the thread pool; none when the session has gone meanwhile. A failure
    // turns parsing off and is passed on.
    QCoro::Task<std::optional<InvoiceParseResult>> parseOffThread(InvoiceRowsReading read);
    AllocationPlaces allocationPlaces() const;
    ShopRoomIndex shopRooms(const QList<InvoiceLine>& lines) const;
    // Seeds the lines whose lists are empty, as when locations arrive late.
    void seedEmptyAllocations();
    void setRowQty(LineAllocation& rows, qsizetype row, qint64 qty, qint64 total);
    // Changes one line of the review, when it is there, and saves.
    void changeLine(qsizetype line, const std::function<void(InvoiceLine&)>& change, bool saveNow);
    // Looks for this invoice's unfinished commit on the journal, and tells of the
    // supplier's others.
    void findUnfinishedCommit();
    // What names the invoice loaded (invoiceIdentityOf); empty with none.
    QString invoiceIdentity() const;
    // The plan of this invoice's commit under the identity given. Throws ravelin::Error
    // when a matched line's catalogue row has gone.
    InvoiceCommitPlan commitPlanFor(const Supplier& supplier, const QString& identity) const;

    state::ProviderContainer& container_;
    QString supplierId_;
    InvoiceImportState state_;
    QTimer draftSaveTimer_;
    quint64 loadGeneration_ = 0;
    state::Subscription templates_;
    state::Subscription locations_;
    bool resumeOffered_ = false;
    // The invoice whose unfinished commit was looked for last.
    QString knownIdentity_;
};

// How long ago the time was: "just now", "12 min ago", "5 h ago", "2 day(s) ago".
QString relativeTime(const QDateTime& time, const QDateTime& now);

} // namespace ravelin
