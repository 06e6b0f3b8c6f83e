/*
 * Takes one supplier's invoice from a file or pasted rows to matched lines with stock rows,
 * keeping its progress in one state object that is changed through update(), which then announces
 * the change. Loading only fills in the bytes and a preview. Spreadsheet and CSV rows then go
 * through runParse(), while a PDF goes through runLlmExtraction() and runPdfLlmParse(), and both
 * parses meet in parseOffThread() and end by seeding the allocations, which match the lines by
 * index. Waiting steps hold a QPointer to the session and test it before touching members again. A
 * draft holds the extraction and the user's reviews, and resuming parses that extraction again and
 * lays the reviews over the result.
 */
#include "providers/purchasing/invoice_import_session.h"

#include "models/stored_fields.h"
#include "platform/background.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "platform/crash_log.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/config_provider.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/invoice_import_draft_store.h"
#include "providers/purchasing/purchasing_settings.h"
#include "providers/suppliers/invoice_reader_provider.h"
#include "providers/suppliers/mapping_config_provider.h"
#include "providers/suppliers/suppliers_settings.h"
#include "utils/purchasing/invoice_linking.h"
#include "utils/purchasing/invoice_new_products.h"
#include "utils/purchasing/invoice_rows.h"
#include "utils/suppliers/product_matcher.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_payables.h"
#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"
#include "utils/export_service/file_read_limits.h"
#include "utils/export_service/xlsx_reader.h"
#include "utils/imported_money.h"
#include "utils/purchasing/invoice_intake.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace ravelin {

namespace {

const QString kTooLarge = QStringLiteral("The file is larger than 25 MB.");

// What the user is told when a file cannot be read; an older workbook is named as such.
QString readFailure(const QString& reason)
{
    return reason == kOldExcelFormatMessage ? reason : QStringLiteral("Could not read the invoice: ") + reason;
}

} // namespace

InvoiceImportSession::InvoiceImportSession(state::ProviderContainer& container, QString supplierId, QObject* parent)
    : QObject(parent), container_(container), supplierId_(std::move(supplierId))
{
    // Single shot, and started again by each saveDraftSoon(), so a run of quick edits ends in one
    // save, a full interval after the last of them.
    draftSaveTimer_.setSingleShot(true);
    draftSaveTimer_.setInterval(kDraftDebounceMs);
    connect(&draftSaveTimer_, &QTimer::timeout, this, &InvoiceImportSession::saveDraft);
    // A template that arrives late from the store still fills the hint.
    templates_ = container_.listen(parsingTemplatesProvider, [this](const auto&, const auto&) { prefillHint(); }, true, this);
    // Locations that load after the lines were seeded give the lines left without rows
    // their rows; rows already there keep the user's edits.
    locations_ = container_.listen(locationsProvider, [this](const auto&, const auto&) { seedEmptyAllocations(); }, false, this);
    // Looked up once at the start, because update() looks again only when the invoice's identity
    // differs from the known one.
    findUnfinishedCommit();
}

InvoiceImportSession::~InvoiceImportSession()
{
    // An active timer means an edit is still waiting for its delayed save; it is written now,
    // since the timer goes with the session.
    if (draftSaveTimer_.isActive())
        saveDraft();
    draftSaveTimer_.stop();
}

// The change is applied in place and announced once, after it is complete. Values that must be
// seen together therefore belong in one call: listeners run between two calls and would see the
// half-way state.
void InvoiceImportSession::update(const std::function<void(InvoiceImportState&)>& change)
{
    change(state_);
    // Another invoice loaded: its own unfinished commit, if any, is the one to finish.
    if (invoiceIdentity() != knownIdentity_)
        findUnfinishedCommit();
    emit changed();
}

std::optional<Supplier> InvoiceImportSession::supplier() const
{
    for (const Supplier& supplier : container_.read(suppliersProvider)) {
        if (supplier.id == supplierId_)
            return supplier;
    }
    // Reached when the supplier is not in the list, so callers need to cope without a name:
    // title() then ends after the dash, and invoiceToRecord() gives nothing.
    return std::nullopt;
}

QString InvoiceImportSession::title() const
{
    const std::optional<Supplier> found = supplier();
    return QStringLiteral("Import Invoice \u2014 ") + (found ? found->name : QString());
}

// Saves at once rather than through the timer, so a resumed draft opens at the step last shown. A
// step outside the range is pulled to its nearest end, so -1 becomes 0.
void InvoiceImportSession::setStep(int step)
{
    update([step](InvoiceImportState& s) { s.currentStep = std::clamp(step, 0, InvoiceImportState::kLastStep); });
    saveDraft();
}

void InvoiceImportSession::continueStep()
{
    if (!state_.canContinue())
        return;
    // Leaving step 3 leads to the stock receipt, which needs rows. They are seeded only if that
    // was never done or if no line has a row, so going back and forward again keeps quantities and
    // locations edited by hand.
    if (state_.currentStep == 3) {
        const bool allEmpty = std::all_of(
            state_.allocations.cbegin(), state_.allocations.cend(), [](const LineAllocation& rows) { return rows.isEmpty(); });
        if (!state_.allocationsInitialised || allEmpty)
            initAllocations();
    }
    setStep(state_.currentStep + 1);
}

void InvoiceImportSession::back()
{
    if (state_.canGoBack())
        setStep(state_.currentStep - 1);
}

// Goes backwards only; a tap on the current or a later step does nothing, so moving forward has to
// pass the canContinue() check in continueStep().
void InvoiceImportSession::tapStep(int step)
{
    if (step < state_.currentStep)
        setStep(step);
}

void InvoiceImportSession::setPasteMode(bool paste)
{
    // Choosing the mode already in use must not throw away the invoice that is loaded.
    if (paste == state_.pasteMode)
        return;
    // Makes any load still running out of date, so that its result is not put into the state
    // emptied below. That load then returns without clearing the loading flag, which is why the
    // flag is cleared here.
    ++loadGeneration_;
    update([paste](InvoiceImportState& s) {
        s.pasteMode = paste;
        s.fileBytes.reset();
        s.fileName.reset();
        s.pdfPageTexts.reset();
        s.previewRows.clear();
        s.lines.clear();
        s.isPdf = false;
        s.loading = false;
        s.intakeMessage.reset();
    });
}

// The number returned is the caller's claim on the state: after waiting, a load may write its
// result only while its number is still the latest. With loads 4 and 5 both running, 4 ends
// without a trace and 5 clears the loading flag.
quint64 InvoiceImportSession::startLoading()
{
    update([](InvoiceImportState& s) {
        s.loading = true;
        s.intakeMessage.reset();
    });
    return ++loadGeneration_;
}

void InvoiceImportSession::loadFailed(const QString& reason)
{
    update([&reason](InvoiceImportState& s) {
        s.loading = false;
        s.intakeMessage = readFailure(reason);
    });
}

QCoro::Task<> InvoiceImportSession::loadFileAt(QString path)
{
    // The session can be destroyed while the file is being read. The members are then out of
    // reach, and this pointer, held in the coroutine's own frame, is what can still be tested.
    const QPointer self(this);
    const quint64 load = startLoading();
    std::optional<QByteArray> bytes;
    QString failure;
    try {
        // The path is captured by value because the reading runs on another thread, and the size
        // limit is handed to the reader itself.
        auto reading = [path] { return readOutsideFile(path, kMaxServiceInvoicePdfBytes, kTooLarge); };
        bytes = co_await platform::runInBackground(std::move(reading));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // The pointer is tested first, since isLatest() is a member and needs a living session.
    if (!self || !isLatest(load))
        co_return;
    if (!bytes) {
        loadFailed(failure);
        co_return;
    }
    // Only the file's own name is passed on, without its folder. loadFile() then starts a load of
    // its own, which takes the place of the number drawn above.
    QCoro::Task<> loading = loadFile(QFileInfo(path).fileName(), std::move(*bytes));
    co_await std::move(loading);
}

QCoro::Task<> InvoiceImportSession::loadFile(QString name, QByteArray bytes)
{
    const QPointer self(this);
    const quint64 load = startLoading();
    std::optional<InvoiceIntake> intake;
    QString failure;
    try {
        auto reading = [name, bytes] { return readInvoiceIntake(name, bytes, kMaxServiceInvoicePdfBytes); };
        intake = co_await platform::runInBackground(std::move(reading));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // A session that is gone or a newer load ends this one silently; even a failure is not
    // reported, as it would concern a file no longer wanted.
    if (!self || !isLatest(load))
        co_return;
    if (!intake) {
        loadFailed(failure);
        co_return;
    }
    const bool pdf = intake->kind == InvoiceFileKind::pdf;
    update([&](InvoiceImportState& s) {
        s.loading = false;
        s.fileName = name;
        s.fileBytes = bytes;
        s.isExcel = intake->kind == InvoiceFileKind::spreadsheet;
        s.isPdf = pdf;
        s.pdfPageTexts = pdf ? std::optional(intake->pageTexts) : std::nullopt;
        s.previewRows = intake->preview;
        // Lines parsed from the invoice loaded before do not belong to this one.
        s.lines.clear();
        // A failed preview does not fail the load: the bytes are kept and the reason is shown next
        // to them.
        s.intakeMessage = intake->previewFailure ? std::optional(readFailure(*intake->previewFailure)) : std::nullopt;
    });
    // A PDF is read with the help of a hint, the other kinds by column roles, so each gets only
    // the saved setting it uses.
    if (pdf)
        prefillHint();
    else
        applyTemplatePrefill();
    // Sent after the state is filled, so that a receiver which starts the extraction finds the
    // page texts already there.
    if (pdf && !intake->pageTexts.isEmpty())
        emit pdfLoaded(intake->pageTexts);
}

QCoro::Task<> InvoiceImportSession::loadPastedText(QString text)
{
    // Text that yields no rows ends here, before a load is started, so whatever was loaded earlier
    // stays as it is.
    const std::optional<QByteArray> csv = pastedRowsAsCsv(text);
    if (!csv)
        co_return;
    const QPointer self(this);
    const quint64 load = startLoading();
    std::optional<QList<QStringList>> preview;
    QString failure;
    try {
        auto reading = [csv] { return parseCsvPreview(*csv); };
        preview = co_await platform::runInBackground(std::move(reading));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self || !isLatest(load))
        co_return;
    if (!preview) {
        loadFailed(failure);
        co_return;
    }
    update([&](InvoiceImportState& s) {
        s.loading = false;
        // Kept as if a CSV file had been chosen, so runParse() needs no separate path for pasted
        // rows.
        s.fileBytes = *csv;
        s.fileName = kPastedInvoiceName;
        s.isExcel = false;
        s.isPdf = false;
        s.pdfPageTexts.reset();
        s.previewRows = *preview;
        s.lines.clear();
    });
}

// Called both when a PDF is loaded and when the templates change. A hint the user typed is never
// replaced, and the flag set below lets the saved one in only once, so a user who empties the
// filled-in hint does not get it back with the next change.
void InvoiceImportSession::prefillHint()
{
    if (state_.hintPrefilled || !state_.hint.trimmed().isEmpty())
        return;
    const std::optional<SupplierParsingTemplate> saved = container_.notifier(parsingTemplatesProvider).forSupplierInvoice(supplierId_);
    if (!saved || !saved->llmHint || saved->llmHint->isEmpty())
        return;
    update([&saved](InvoiceImportState& s) {
        s.hint = *saved->llmHint;
        s.hintPrefilled = true;
    });
}

InvoiceImportDraft InvoiceImportSession::buildDraft() const
{
    InvoiceImportDraft draft;
    draft.supplierId = supplierId_;
    draft.savedAt = stored::isoText(container_.read(clockProvider)());
    draft.fileName = state_.fileName;
    if (const QString hint = state_.hint.trimmed(); !hint.isEmpty())
        draft.hint = hint;
    draft.currentStep = state_.currentStep;
    if (state_.extraction)
        draft.extraction = *state_.extraction;
    draft.addToCatalogue = state_.addToCatalogue;
    draft.packOverrides = state_.packOverrides;
    // Reviews are stored under a key made from the line's position and content, and restoreDraft()
    // looks them up by the same key after parsing again.
    draft.lineReviews = buildLineReviews(state_.lines);
    if (const std::optional<AppUser> user = container_.read(currentAppUserProvider))
        draft.savedBy = user->name;
    return draft;
}

// Only a PDF's bytes go with the draft; for other kinds, or a PDF whose bytes are not held, the
// draft is saved without them.
std::optional<QByteArray> InvoiceImportSession::draftPdf() const
{
    return state_.isPdf && state_.fileBytes ? state_.fileBytes : std::nullopt;
}

void InvoiceImportSession::saveDraft()
{
    // Saving is suspended while a draft is being restored. The parse run there ends in
    // saveDraft(), which would otherwise replace the stored draft before its reviews were back on
    // the lines.
    if (state_.draftSavingSuspended || state_.committed)
        return;
    // A draft is rebuilt by parsing its extraction again, so without extracted lines there would
    // be nothing to resume from.
    if (!state_.extraction || state_.extraction->lines.isEmpty())
        return;
    // This save already holds the edits the timer was waiting to write.
    draftSaveTimer_.stop();
    container_.read(invoiceImportDraftStoreProvider)->save(buildDraft(), container_.read(storeIdProvider), draftPdf());
}

void InvoiceImportSession::saveDraftSoon() { draftSaveTimer_.start(); }

} // namespace ravelin

namespace ravelin {

// ---- Stock receipt -------------------------------------------------------------------

QList<ShopifyLocation> InvoiceImportSession::locations() const
{
    const auto loaded = container_.read(locationsProvider);
    // Points into the loaded value above, which therefore has to outlive the copy made on return.
    // Locations not yet loaded count as an empty list.
    const QList<ShopifyLocation>* list = loaded.valueOrNull();
    return list ? *list : QList<ShopifyLocation>();
}

ReceiptMode InvoiceImportSession::receiptMode() const
{
    return receiptModeFromName(container_.read(stockReceiptModeProvider));
}

std::optional<QString> InvoiceImportSession::resolveDefaultLocationId() const
{
    return defaultReceivingLocation(
        locations(), container_.read(defaultReceivingLocationProvider), container_.read(locationRolesProvider));
}

// Gathers the settings that decide where stock goes, so that one seeding pass works from a single
// reading of them. An empty shop location is left unset, as if none had been chosen.
AllocationPlaces InvoiceImportSession::allocationPlaces() const
{
    AllocationPlaces places;
    places.mode = receiptMode();
    places.fill = state_.splitFill;
    places.defaultLocation = resolveDefaultLocationId();
    if (const std::optional<QString> shop = container_.read(shopLocationIdProvider); shop && !shop->isEmpty())
        places.shopLocation = shop;
    return places;
}

ShopRoomIndex InvoiceImportSession::shopRooms(const QList<InvoiceLine>& lines) const
{
    // Only the lines' own variants are looked up, so seeding costs one pass over the
    // catalogue whatever its size.
    QSet<QString> wanted;
    for (const InvoiceLine& line : lines) {
        if (isLinkedLine(line))
            wanted.insert(*line.catalogueMatch->shopifyVariantId);
    }
    const auto cached = container_.read(allProductsUnfilteredProvider);
    const Catalogue* catalogue = cached.valueOrNull();
    // A catalogue that is not loaded gives an index over no products, so seeding goes ahead
    // instead of waiting. The month comes from the clock provider, like the other times used here.
    return ShopRoomIndex(catalogue ? *catalogue : Catalogue(), container_.read(clockProvider)().date().month(), wanted);
}

// Builds the rows of all lines anew and so discards edits made to them. The rows are appended in
// line order, because allocations[i] belongs to lines[i] wherever the two are used together.
void InvoiceImportSession::initAllocations()
{
    const AllocationPlaces places = allocationPlaces();
    const ShopRoomIndex rooms = shopRooms(state_.lines);
    update([&](InvoiceImportState& s) {
        s.allocations.clear();
        s.allocations.reserve(s.lines.size());
        for (InvoiceLine& line : s.lines) {
            const qint64 total = line.totalBottlesReceived();
            s.allocations.append(seedLineAllocation(total, line, places, rooms, true));
            // An unlinked line with at least one bottle is ticked for receiving. This overrides an
            // earlier choice, which is why restoreDraft() puts the saved ticks back after the
            // seeding.
            if (total >= 1 && !isLinkedLine(line))
                line.receiveStock = true;
        }
        s.allocationsInitialised = true;
    });
}

// Fills only the lines whose row list is empty and leaves the receiving ticks alone, unlike
// initAllocations(). Before the first seeding it does nothing, since that seeding will read the
// locations itself.
void InvoiceImportSession::seedEmptyAllocations()
{
    if (!state_.allocationsInitialised)
        return;
    const AllocationPlaces places = allocationPlaces();
    const ShopRoomIndex rooms = shopRooms(state_.lines);
    update([&](InvoiceImportState& s) {
        // Bounded by both lists, as there can be fewer row lists than lines.
        for (qsizetype i = 0; i < s.lines.size() && i < s.allocations.size(); ++i) {
            if (s.allocations.at(i).isEmpty())
                s.allocations[i] = seedLineAllocation(s.lines.at(i).totalBottlesReceived(), s.lines.at(i), places, rooms, true);
        }
    });
}

// Seeds one line again after its quantity changed, leaving the rows of the others untouched. It
// passes an empty room index, so a single edit does not cost a pass over the catalogue.
void InvoiceImportSession::reseedLineAllocation(qsizetype position)
{
    if (position < 0 || position >= state_.lines.size())
        return;
    const AllocationPlaces places = allocationPlaces();
    update([&](InvoiceImportState& s) {
        InvoiceLine& line = s.lines[position];
        const qint64 total = line.totalBottlesReceived();
        // Pads with empty lists up to the position so that indexes still match: with 2 lists and
        // position 4, three are appended and the last of them is then filled.
        while (s.allocations.size() <= position)
            s.allocations.append(LineAllocation());
        s.allocations[position] = seedLineAllocation(total, line, places, ShopRoomIndex(), false);
        if (total >= 1 && !isLinkedLine(line))
            line.receiveStock = true;
    });
}

bool InvoiceImportSession::hasInvalidAllocations() const
{
    // The qualified name is needed to reach the free function, which the method of the same name
    // would otherwise hide.
    return ravelin::hasInvalidAllocations(state_.lines, state_.allocations);
}

// Gives the payables invoice to record separately, and nothing when the commit accounts for it.
// Once committed, that is read from whether the record holds a finance invoice id; before that, a
// PDF with its bytes counts as one the commit will create. A CSV not yet committed therefore gives
// an invoice, a loaded PDF does not.
std::optional<StockInvoice> InvoiceImportSession::invoiceToRecord() const
{
    const InvoiceImportState& s = state_;
    const bool madeByCommit = s.committed ? s.commitRecord && s.commitRecord->done.financeInvoiceId : s.isPdf && s.fileBytes;
    const std::optional<Supplier> held = supplier();
    if (madeByCommit || s.lines.isEmpty() || !held)
        return std::nullopt;
    const NewProductsAsk ask{supplierId_, held->name, s.lines, {}, {}, s.extraction, s.invoiceTotal, false, roundMode(),
        container_.read(clockProvider)()};
    const StockInvoicePlan planned = stockInvoiceOf(ask, QString());
    // The note is added only when the amount had to be worked out from the lines, so the reader
    // can tell it from a total stated on the invoice.
    return StockInvoice{QString(), supplierId_, held->name, planned.invoiceNumber, planned.invoiceDate, planned.dueDate,
        planned.amount, planned.amountFromLines ? std::optional(kAmountFromLinesNote) : std::nullopt};
}

QString InvoiceImportSession::receiptBlockedText() const
{
    return ravelin::receiptBlockedText(state_.lines, state_.allocations, allocationPlaces(), !locations().isEmpty());
}

// The mode is stored first, because the seeding reads it back through allocationPlaces(). Rows
// edited by hand are replaced for all lines.
void InvoiceImportSession::setReceiptMode(ReceiptMode mode)
{
    container_.notifier(stockReceiptModeProvider).set(receiptModeName(mode));
    initAllocations();
}

// As with the receipt mode, the new choice has to be in the state before the seeding reads it, and
// hand-edited rows are replaced.
void InvoiceImportSession::setSplitFill(SplitFill fill)
{
    update([fill](InvoiceImportState& s) { s.splitFill = fill; });
    initAllocations();
}

// Returns false and changes nothing when the text is no usable quantity or the line does not
// exist. Otherwise the quantity is written before the rows are seeded, since the seeding takes the
// line's total afresh, and the draft is saved at once.
bool InvoiceImportSession::confirmQty(qsizetype position, const QString& text)
{
    const std::optional<qint64> qty = readConfirmedQty(text);
    if (!qty || position < 0 || position >= state_.lines.size())
        return false;
    update([&](InvoiceImportState& s) { s.lines[position].overrideQty = *qty; });
    reseedLineAllocation(position);
    saveDraft();
    return true;
}

// Tells three readings apart: an amount is stored, a refused text returns false and keeps the old
// amount, and a text that is neither clears the amount and counts as accepted.
bool InvoiceImportSession::setPayablesAmount(const QString& text)
{
    const imported_money::Reading read = imported_money::read(text);
    std::optional<double> amount;
    if (read.amount) {
        const std::optional<qint64> pence = imported_money::penceOf(*read.amount);
        if (!pence)
            return false;
        // Held to whole pence. The conversion comes before the division, so 1250 pence gives 12.5
        // and not the 12 of a whole-number division.
        amount = double(*pence) / 100;
    } else if (read.isRefused()) {
        return false;
    }
    update([&amount](InvoiceImportState& s) { s.payablesAmount = amount; });
    return true;
}

void InvoiceImportSession::setReceiveStock(qsizetype position, bool receive)
{
    if (position < 0 || position >= state_.lines.size())
        return;
    update([&](InvoiceImportState& s) { s.lines[position].receiveStock = receive; });
    saveDraftSoon();
}

void InvoiceImportSession::setRowQty(LineAllocation& rows, qsizetype row, qint64 qty, qint64 total)
{
    // The balancing gets the quantity after limiting, not the one asked for, so the split is
    // worked out from what the row really holds: a request for -3 is balanced as 0.
    const qint64 held = std::clamp(qty, qint64(0), kMaxAllocationQty);
    rows[row].qty = held;
    autoBalanceSplit(rows, row, held, total);
}

void InvoiceImportSession::setAllocationQty(qsizetype line, qsizetype row, qint64 qty)
{
    if (line < 0 || line >= state_.allocations.size() || row < 0 || row >= state_.allocations.at(line).size())
        return;
    update([&](InvoiceImportState& s) { setRowQty(s.allocations[line], row, qty, s.lines.at(line).totalBottlesReceived()); });
}

void InvoiceImportSession::stepAllocationQty(qsizetype line, qsizetype row, qint64 delta)
{
    if (line < 0 || line >= state_.allocations.size() || row < 0 || row >= state_.allocations.at(line).size())
        return;
    const qint64 now = state_.allocations.at(line).at(row).qty;
    // A step down from zero stops here. It would be limited to 0 again further on, but only after
    // the split had been rebalanced for a row that did not change.
    if (now <= 0 && delta < 0)
        return;
    setAllocationQty(line, row, now + delta);
}

void InvoiceImportSession::setAllocationLocation(qsizetype line, qsizetype row, const QString& locationId)
{
    if (line < 0 || line >= state_.allocations.size() || row < 0 || row >= state_.allocations.at(line).size())
        return;
    update([&](InvoiceImportState& s) { s.allocations[line][row].locationId = locationId; });
}

void InvoiceImportSession::addAllocationRow(qsizetype line)
{
    if (line < 0 || line >= state_.allocations.size())
        return;
    // Worked on as a copy, so that when no row can be added the state stays as it is and no change
    // is announced.
    LineAllocation rows = state_.allocations.at(line);
    const QList<ShopifyLocation> loaded = locations();
    const std::optional<QString> preferred
        = modeLocation(allocationPlaces(), loaded, container_.read(locationRolesProvider));
    if (!ravelin::addAllocationRow(rows, loaded, state_.lines.at(line).totalBottlesReceived(), preferred))
        return;
    update([&](InvoiceImportState& s) { s.allocations[line] = rows; });
}

void InvoiceImportSession::removeAllocationRow(qsizetype line, qsizetype row)
{
    // A line with a single row keeps it, so removing rows by hand never leaves a line without a
    // place for its stock.
    if (line < 0 || line >= state_.allocations.size() || state_.allocations.at(line).size() < 2 || row < 0
        || row >= state_.allocations.at(line).size())
        return;
    update([&](InvoiceImportState& s) { s.allocations[line].removeAt(row); });
}

// ---- Linking -------------------------------------------------------------------------

Catalogue InvoiceImportSession::linkableProducts() const
{
    const auto cached = container_.read(allProductsCachedProvider);
    const Catalogue* catalogue = cached.valueOrNull();
    return catalogue ? *catalogue : Catalogue();
}

QList<SupplierProduct> InvoiceImportSession::supplierRows() const
{
    QList<SupplierProduct> rows;
    for (const SupplierProduct& row : container_.read(supplierCatalogueProvider)) {
        if (row.supplierId == supplierId_)
            rows.append(row);
    }
    return rows;
}

// Stores the link in the supplier's catalogue and, once that is written, puts it on the line. The
// line is passed by value, as the list may be changed or replaced while the writes are awaited;
// the copy is then used to find it again.
QCoro::Task<> InvoiceImportSession::linkLine(qsizetype position, InvoiceLine line, ShopifyProduct product, QString variantId)
{
    const QPointer self(this);
    SupplierCatalogueNotifier& catalogue = container_.notifier(supplierCatalogueProvider);
    SupplierProduct row;
    if (!line.catalogueMatch) {
        const SupplierProduct added = SupplierProduct::create({.supplierId = supplierId_,
            .priceListId = kInvoiceImportPriceListId,
            .supplierName = line.productName,
            .supplierCode = line.supplierCode,
            .price = line.casePrice,
            .packSize = line.packSize,
            .unitSize = line.unitSize});
        // Added unmapped and, once stored, written again mapped: a change of the row
        // rewrites the product's backup of mappings, and the two writes never cross.
        QCoro::Task<> adding = catalogue.addProducts({added});
        co_await std::move(adding);
        if (!self)
            co_return;
        row = added.copyWith({.shopifyProductId = product.id, .shopifyVariantId = variantId});
        QCoro::Task<> written = catalogue.updateProduct(row);
        co_await std::move(written);
    } else {
        row = line.catalogueMatch->copyWith(
            {.shopifyProductId = product.id, .shopifyVariantId = variantId, .notStocked = false});
        // The match already has a catalogue row, so only its mapping is written; the copy above
        // serves to build the linked line.
        QCoro::Task<> written = catalogue.saveMapping(line.catalogueMatch->id, product.id, variantId);
        co_await std::move(written);
    }
    if (!self)
        co_return;
    // If the position no longer holds this very line, it is looked for by value: when a line
    // before it has gone, the one from position 4 is found at 3. A line edited in the meantime
    // equals none, so the list is left alone although the mapping has been stored.
    if (position < 0 || position >= state_.lines.size() || state_.lines.at(position) != line) {
        position = state_.lines.indexOf(line);
        if (position < 0)
            co_return;
    }
    // Read after the writes, so the line gets the prices and costs held now and not those from
    // before the wait.
    const Catalogue products = linkableProducts();
    const InvoiceLine linked = linkedInvoiceLine(line, row, variantPriceMap(products), variantCostMap(products));
    const LineAllocation rows = seedLineAllocation(line.totalBottlesReceived(), linked, allocationPlaces(),
        shopRooms({linked}), true, true);
    update([&](InvoiceImportState& s) {
        s.lines[position] = linked;
        // The rows are seeded anew because the line now has a variant, which can change where its
        // stock goes. If no row list exists at this position yet, none is made here.
        if (position < s.allocations.size())
            s.allocations[position] = rows;
    });
}

// Takes the link off the line and returns the text to show, or nothing if the line is no longer in
// the list. As in linkLine(), an outdated position is made good by looking for the line by value.
std::optional<QString> InvoiceImportSession::clearMatch(qsizetype position, const InvoiceLine& line)
{
    if (position < 0 || position >= state_.lines.size() || state_.lines.at(position) != line) {
        position = state_.lines.indexOf(line);
        if (position < 0)
            return std::nullopt;
    }
    // A match without an id names no catalogue row to clear, so only the line itself is changed.
    if (line.catalogueMatch && !line.catalogueMatch->id.isEmpty())
        container_.notifier(supplierCatalogueProvider).clearMapping(line.catalogueMatch->id);
    update([&](InvoiceImportState& s) {
        s.lines[position] = line.copyWith({}, {.clearCatalogueMatch = true});
        if (position < s.allocations.size())
            s.allocations[position].clear();
    });
    return QStringLiteral("Match removed from \"") + line.productName + QLatin1Char('"');
}

// ---- Column roles and the parse ------------------------------------------------------

void InvoiceImportSession::setColumnRole(int column, ColumnRole role)
{
    update([&](InvoiceImportState& s) { assignColumnRole(s.columnRoles, column, role); });
}

void InvoiceImportSession::setHeaderRowsText(const QString& text)
{
    update([&](InvoiceImportState& s) { s.headerRows = readHeaderRows(text); });
}

void InvoiceImportSession::setSinglesSuffix(const QString& suffix)
{
    update([&](InvoiceImportState& s) { s.singlesSuffix = suffix; });
}

void InvoiceImportSession::setExtractPackFromName(bool extract)
{
    update([&](InvoiceImportState& s) { s.extractPackFromName = extract; });
}

SupplierParsingTemplate InvoiceImportSession::buildTemplate() const
{
    const InvoiceColumnSettings settings{state_.columnRoles, state_.headerRows, state_.singlesSuffix,
        state_.extractPackFromName, state_.isExcel};
    // The count stored so far is carried into the new template, so saving it after a parse does
    // not start the count again.
    const qint64 successes = invoiceTemplateSuccessCount(container_.read(parsingTemplatesProvider), supplierId_);
    return buildInvoiceTemplate(supplierId_, settings, successes, container_.read(clockProvider)());
}

void InvoiceImportSession::applyTemplatePrefill()
{
    const std::optional<InvoiceColumnSettings> settings
        = columnSettingsOf(container_.notifier(parsingTemplatesProvider).forSupplier(supplierId_));
    // With no saved columns for this supplier the present settings stay, rather than being reset.
    if (!settings)
        return;
    update([&](InvoiceImportState& s) {
        s.columnRoles = settings->roles;
        s.headerRows = settings->headerRows;
        s.singlesSuffix = settings->singlesSuffix;
        s.extractPackFromName = settings->extractPackFromName;
    });
}

namespace {

// What a parse on the thread pool needs: the rows, the maps and the vocabulary; the
// matcher is made there, over the rows parsed once.
struct InvoiceParseInputs {
    QList<SupplierProduct> rows;
    QHash<QString, double> prices;
    QHash<QString, double> costs;
    MappingConfig config;
};

// The matcher holds the prepared catalogue through a shared pointer and the mapping config as a
// copy, so it stays valid however long the options, or copies of them, are kept.
InvoiceRowsOptions invoiceParseOptions(const InvoiceParseInputs& inputs, std::shared_ptr<PreParsedCatalogue> parsed)
{
    InvoiceRowsOptions options;
    options.variantCosts = inputs.costs;
    options.catalogueMatcher = [parsed, config = inputs.config](const QString& name, const std::optional<QString>& unit) {
        return parsed->bestFor(name, unit, config);
    };
    return options;
}

} // namespace

// Runs a parse on the thread pool and hands its result back. An empty result means the session is
// gone, so callers stop without touching members; a failed parse is thrown instead.
QCoro::Task<std::optional<InvoiceParseResult>> InvoiceImportSession::parseOffThread(InvoiceRowsReading read)
{
    const QPointer self(this);
    const Catalogue products = linkableProducts();
    // Everything taken from the providers is read here, before the work leaves this thread; the
    // parse then sees only its own copies.
    InvoiceParseInputs inputs{supplierRows(), variantPriceMap(products), variantCostMap(products),
        container_.read(mappingConfigProvider)};
    std::optional<InvoiceParseResult> result;
    std::exception_ptr failure;
    try {
        auto parsing = [inputs = std::move(inputs), read = std::move(read)] {
            // The supplier's rows are prepared once and shared by all the lines' lookups, instead
            // of once for each line.
            auto parsed = std::make_shared<PreParsedCatalogue>(preParseCatalogue(inputs.rows, inputs.config));
            return read(inputs.rows, inputs.prices, invoiceParseOptions(inputs, parsed));
        };
        result = co_await platform::runInBackground(std::move(parsing));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (failure) {
        // The callers set this flag and would not reach the place where they clear it once the
        // exception passes through them; left set, it would make runParse() refuse to start again.
        update([](InvoiceImportState& s) { s.parsing = false; });
        std::rethrow_exception(failure);
    }
    co_return result;
}

QCoro::Task<> InvoiceImportSession::runParse()
{
    // The flag keeps a second parse from starting while one is running, as both would write the
    // same lines.
    if (!state_.fileBytes || state_.parsing)
        co_return;
    update([](InvoiceImportState& s) {
        s.parsing = true;
        s.lines.clear();
        s.allocations.clear();
        s.parseMessage.reset();
    });
    const SupplierParsingTemplate t = buildTemplate();
    // Checked before the work is handed over. The old lines are already cleared by then, so the
    // message stands beside an empty list.
    if (const std::optional<QString> missing = missingRolesMessage(t)) {
        update([&](InvoiceImportState& s) {
            s.parseMessage = missing;
            s.parsing = false;
        });
        co_return;
    }
    // Copied out of the state because the lambda runs on another thread while the state can go on
    // changing here.
    const QByteArray bytes = *state_.fileBytes;
    const bool excel = state_.isExcel;
    auto reading = [bytes, excel, t](const QList<SupplierProduct>& rows, const QHash<QString, double>& prices,
                       const InvoiceRowsOptions& options) {
        return excel ? parseInvoiceExcelBytes(bytes, rows, t, prices, options)
                     : parseInvoiceCsvBytes(bytes, rows, t, prices, options);
    };
    QCoro::Task<std::optional<InvoiceParseResult>> parsing = parseOffThread(std::move(reading));
    const std::optional<InvoiceParseResult> result = co_await std::move(parsing);
    if (!result)
        co_return;
    // Saved only once the parse has come back, so column settings that made it throw are not kept
    // for the next invoice.
    container_.notifier(parsingTemplatesProvider).save(t);
    update([&](InvoiceImportState& s) {
        s.lines = result->lines;
        s.invoiceTotal = result->totalValue;
        s.parseMessage = result->lines.isEmpty() ? std::optional(kNoLinesParsedMessage) : std::nullopt;
    });
    initAllocations();
    // Cleared last, after the rows are seeded, so whoever waits for the parse to end finds lines
    // and allocations together.
    update([](InvoiceImportState& s) { s.parsing = false; });
}

void InvoiceImportSession::saveInvoiceHint(const QString& hint)
{
    const QString trimmed = hint.trimmed();
    if (const std::optional<SupplierParsingTemplate> t
        = invoiceHintTemplate(supplierId_, trimmed.isEmpty() ? std::nullopt : std::optional(trimmed)))
        container_.notifier(parsingTemplatesProvider).save(*t);
}

// ---- AI reading ----------------------------------------------------------------------

QCoro::Task<std::optional<QString>> InvoiceImportSession::runLlmExtraction()
{
    if (!state_.pdfPageTexts || state_.extracting)
        co_return std::nullopt;
    const auto config = container_.read(configProvider);
    const auto* credentials = config.valueOrNull();
    // Two levels can be missing: the settings may not be loaded, or be loaded and hold no
    // credentials. Both end in an empty key.
    const QString key = credentials && credentials->has_value() ? (*credentials)->anthropicKey : QString();
    if (key.isEmpty())
        co_return kNoAiKeyMessage;
    const QPointer self(this);
    const QString hint = state_.hint.trimmed();
    // Saved before the reading starts, so the hint is kept for this supplier even if the reading
    // fails.
    saveInvoiceHint(hint);
    platform::CrashLog::breadcrumb(
        QStringLiteral("invoice: extraction start (") + state_.fileName.value_or(QStringLiteral("?")) + QLatin1Char(')'));
    update([](InvoiceImportState& s) { s.extracting = true; });
    const InvoiceReaderTransport transport = container_.read(invoiceReaderTransportProvider);
    const QStringList pages = *state_.pdfPageTexts;
    const std::optional<QByteArray> pdf = state_.fileBytes;
    // Uses the session, so it may only be called after the pointer has been tested.
    auto finish = [this] {
        update([](InvoiceImportState& s) {
            s.extracting = false;
            s.extractionMode.reset();
        });
    };
    try {
        // Starts out as failed, so a PDF without a text layer skips the first branch and goes
        // straight to the reading from images.
        InvoiceExtractResult result = InvoiceExtractResult::failed();
        if (pdfHasTextLayer(pages)) {
            update([](InvoiceImportState& s) { s.extractionMode = QStringLiteral("text"); });
            QCoro::Task<InvoiceExtractResult> reading = extractInvoiceLlm(transport, key, hint, pages);
            result = co_await std::move(reading);
            if (!self)
                co_return std::nullopt;
        }
        // The images are the second way, tried when the text gave no usable result or there was no
        // text, and only if the PDF's bytes are held.
        if (result.extractionFailed && pdf) {
            update([](InvoiceImportState& s) { s.extractionMode = QStringLiteral("vision"); });
            try {
                QCoro::Task<QList<QByteArray>> drawing = rasterisePdfToPngs(*pdf);
                const QList<QByteArray> images = co_await std::move(drawing);
                if (!self)
                    co_return std::nullopt;
                if (images.isEmpty()) {
                    result = result.withDiagnostic(QStringLiteral("vision: could not rasterise the PDF to images (0 pages)"));
                } else {
                    QCoro::Task<InvoiceExtractResult> reading = extractInvoiceLlmVision(transport, key, hint, images);
                    result = co_await std::move(reading);
                }
            } catch (...) {
                // A failure here is noted on the result that had already failed instead of ending
                // the extraction, so the user's state still receives that result with its reason.
                result = result.withDiagnostic(
                    QStringLiteral("vision: rasterise/vision error \u2014 ") + errorMessage(std::current_exception()));
            }
            // The catch above does not look at the session, so it has to be tested again before
            // the state is touched.
            if (!self)
                co_return std::nullopt;
        }
        update([&result](InvoiceImportState& s) {
            s.extraction = result;
            // An amount typed by hand belonged to the earlier reading. The invoice total, by
            // contrast, is replaced only if this reading states a gross one.
            s.payablesAmount.reset();
            if (result.totalGross)
                s.invoiceTotal = result.totalGross;
        });
        platform::CrashLog::breadcrumb(QStringLiteral("invoice: extraction done (%1 lines, failed=%2)")
                .arg(result.lines.size())
                .arg(result.extractionFailed ? QStringLiteral("true") : QStringLiteral("false")));
        QCoro::Task<> parsing = runPdfLlmParse(result);
        co_await std::move(parsing);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        platform::CrashLog::record(errorMessage(error), QString(), QStringLiteral("invoice-extraction"));
        // The session may be what went away while waiting; the error is recorded and passed on
        // either way, but the flags are reset only on a living one.
        if (self)
            finish();
        std::rethrow_exception(error);
    }
    if (self)
        finish();
    co_return std::nullopt;
}

// Shared by a fresh extraction and by a restored draft, so both get their lines matched against
// the catalogue as it is now. An extraction without lines returns before anything is cleared.
QCoro::Task<> InvoiceImportSession::runPdfLlmParse(InvoiceExtractResult result)
{
    if (result.lines.isEmpty())
        co_return;
    update([](InvoiceImportState& s) {
        s.parsing = true;
        s.lines.clear();
        s.allocations.clear();
    });
    const SupplierParsingTemplate t = extractionTemplate(supplierId_,
        invoiceTemplateSuccessCount(container_.read(parsingTemplatesProvider), supplierId_),
        container_.read(clockProvider)());
    // The reading's own total, which a line's quantity must not be far beyond.
    std::optional<double> total = result.totalGross;
    // Net and VAT stand in for a missing gross only when both were read: 100 net and 20 VAT give
    // 120, while 100 net alone gives no total to check against.
    if (!total && result.totalNet && result.totalVat)
        total = *result.totalNet + *result.totalVat;
    auto reading = [lines = result.lines, t, total](const QList<SupplierProduct>& rows, const QHash<QString, double>& prices,
                       const InvoiceRowsOptions& given) {
        InvoiceRowsOptions options = given;
        options.unitOfIssueByRow = extractionUnitsOfIssue(lines);
        options.invoiceTotal = total;
        return parseInvoiceRows(rows, extractionRows(lines), t, prices, options);
    };
    QCoro::Task<std::optional<InvoiceParseResult>> parsing = parseOffThread(std::move(reading));
    const std::optional<InvoiceParseResult> parsed = co_await std::move(parsing);
    if (!parsed)
        co_return;
    // Every line without a link starts ticked for the catalogue. The ticks go by product name, so
    // two lines of the same name share one.
    QMap<QString, bool> ticks;
    for (const InvoiceLine& line : parsed->lines) {
        if (!isLinkedLine(line))
            ticks.insert(line.productName, true);
    }
    update([&](InvoiceImportState& s) {
        s.lines = parsed->lines;
        s.addToCatalogue = ticks;
    });
    initAllocations();
    // Saved at once so the reading need not be repeated if the import is left here. During a
    // restore this call does nothing, as saving is then suspended.
    saveDraft();
    update([](InvoiceImportState& s) { s.parsing = false; });
}

// ---- Resuming ------------------------------------------------------------------------

QString relativeTime(const QDateTime& time, const QDateTime& now)
{
    // Whole units, rounded down at each step: 59 seconds is "just now", 150 minutes "2 h ago" and
    // 47 hours "1 day(s) ago". A time ahead of now gives a negative number and also reads "just
    // now".
    const qint64 minutes = time.secsTo(now) / 60;
    if (minutes < 1)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min ago");
    const qint64 hours = minutes / 60;
    if (hours > 23)
        return QString::number(hours / 24) + QStringLiteral(" day(s) ago");
    return QString::number(hours) + QStringLiteral(" h ago");
}

QString InvoiceImportSession::resumeQuestion(const InvoiceImportDraft& draft) const
{
    // Indexed by the draft's step number, so the order has to follow that of the steps.
    static const QStringList kStepNames{QStringLiteral("File & Template"), QStringLiteral("PO Link"),
        QStringLiteral("Price Review"), QStringLiteral("Lines Needing Action"), QStringLiteral("Stock Receipt"),
        QStringLiteral("Confirm & Commit")};
    QString saved;
    // A saved time that cannot be read only leaves this part out of the question.
    if (const QDateTime at = QDateTime::fromString(draft.savedAt, Qt::ISODateWithMs); at.isValid())
        saved = QStringLiteral(" (saved ") + relativeTime(at, container_.read(clockProvider)()) + QLatin1Char(')');
    QString text = QStringLiteral("An in-progress invoice import for this supplier was found") + saved
        + QStringLiteral(":\n\n\u2022 ") + draft.fileName.value_or(QStringLiteral("invoice")) + QStringLiteral("\n\u2022 ")
        + QString::number(draft.lineCount()) + QStringLiteral(" line(s) already extracted\n");
    if (draft.savedBy)
        text += QStringLiteral("\u2022 Saved by: ") + *draft.savedBy + QLatin1Char('\n');
    if (!draft.lineReviews.isEmpty())
        text += QStringLiteral("\u2022 %1 price/quantity edit(s) saved\n").arg(draft.lineReviews.size());
    const bool known = draft.currentStep >= 0 && draft.currentStep < kStepNames.size();
    text += QStringLiteral("\u2022 Will resume at: ") + (known ? kStepNames.at(draft.currentStep) : QStringLiteral("the start"));
    text += QStringLiteral("\n\nResume it (no need to re-upload or re-extract), or discard and start fresh?");
    return text;
}

QCoro::Task<> InvoiceImportSession::maybeOfferResume(ResumeQuestion ask, std::function<void(Resumed)> tell)
{
    if (resumeOffered_)
        co_return;
    // Set before the first wait, so a second call made while the draft is still loading cannot ask
    // the question again.
    resumeOffered_ = true;
    const QPointer self(this);
    // Held for the whole exchange, so a declined draft is cleared from the same store it was
    // loaded from.
    const QString storeId = container_.read(storeIdProvider);
    const std::shared_ptr<InvoiceImportDraftStore> drafts = container_.read(invoiceImportDraftStoreProvider);
    QCoro::Task<std::optional<StoredInvoiceDraft>> loading = drafts->load(supplierId_, storeId);
    std::optional<StoredInvoiceDraft> stored = co_await std::move(loading);
    if (!self || !stored)
        co_return;
    QCoro::Task<bool> asking = ask(resumeQuestion(stored->draft));
    const bool resume = co_await std::move(asking);
    if (!self)
        co_return;
    // Declining deletes the stored draft; leaving the question unanswered because the session
    // closed does not.
    if (!resume) {
        drafts->clear(supplierId_, storeId);
        co_return;
    }
    QCoro::Task<Resumed> restoring = restoreDraft(std::move(*stored));
    const Resumed resumed = co_await std::move(restoring);
    if (self && tell)
        tell(resumed);
}

// Puts a draft back in a fixed order: the extraction is parsed again, the reviews are laid on the
// new lines, the rows are seeded from them, and the receiving ticks come last. The result says
// what to tell the user and whether something has to be checked.
QCoro::Task<InvoiceImportSession::Resumed> InvoiceImportSession::restoreDraft(StoredInvoiceDraft stored)
{
    const QPointer self(this);
    const InvoiceImportDraft draft = std::move(stored.draft);
    std::optional<QByteArray> pdf = std::move(stored.pdf);
    // The copy inside the draft is used only when no separate PDF came with it. If its encoding is
    // broken the import resumes without the PDF, since the lines come from the extraction.
    if (!pdf && draft.pdfBase64) {
        const auto decoded = QByteArray::fromBase64Encoding(draft.pdfBase64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            pdf = *decoded;
    }
    update([&](InvoiceImportState& s) {
        s.draftSavingSuspended = true;
        // The purchase-order choice is never part of a draft.
        s.poMode = PoMode::none;
        s.selectedPoId.reset();
        s.isPdf = true;
        s.fileName = draft.fileName;
        s.fileBytes = pdf;
        if (draft.hint)
            s.hint = *draft.hint;
        // Set even when the draft has no hint, so that the supplier's saved one is not filled in
        // afterwards.
        s.hintPrefilled = true;
        s.extraction = draft.extraction;
        if (draft.extraction.totalGross)
            s.invoiceTotal = draft.extraction.totalGross;
        s.packOverrides = draft.packOverrides;
    });
    std::exception_ptr failure;
    try {
        QCoro::Task<> parsing = runPdfLlmParse(draft.extraction);
        co_await std::move(parsing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return Resumed{};
    if (failure) {
        // Lifted on this path too; otherwise no later edit in this session would be saved to a
        // draft.
        update([](InvoiceImportState& s) { s.draftSavingSuspended = false; });
        std::rethrow_exception(failure);
    }
    qsizetype restored = 0;
    // Pack sizes are stored by line index alone, so they are trusted only if the parse gave as
    // many lines as were extracted. With 12 extracted and 11 parsed, index 5 might be a different
    // product, and all of them are dropped.
    const bool sameLines = state_.lines.size() == draft.extraction.lines.size();
    update([&](InvoiceImportState& s) {
        // Laid over the ticks the parse has just set, so a product the user had unticked stays
        // unticked.
        for (auto it = draft.addToCatalogue.cbegin(); it != draft.addToCatalogue.cend(); ++it)
            s.addToCatalogue.insert(it.key(), it.value());
        if (sameLines) {
            for (auto it = s.packOverrides.cbegin(); it != s.packOverrides.cend(); ++it) {
                if (it.key() >= 0 && it.key() < s.lines.size() && it.value() > 0)
                    s.lines[it.key()].packSizeOverride = it.value();
            }
        } else {
            s.packOverrides.clear();
        }
        for (qsizetype i = 0; i < s.lines.size(); ++i) {
            // A line whose key has changed finds no review and keeps its fresh values; the
            // difference is counted below and reported.
            const auto review = draft.lineReviews.constFind(invoiceLineKey(i, s.lines.at(i)));
            if (review == draft.lineReviews.cend())
                continue;
            ++restored;
            InvoiceLine& line = s.lines[i];
            line.updateCostPrice = review->updateCostPrice;
            line.updateSellPrice = review->updateSellPrice;
            line.overrideCostPrice = review->overrideCostPrice;
            line.overrideSellPrice = review->overrideSellPrice;
            line.overrideQty = review->overrideQty;
        }
        s.currentStep = int(std::clamp(draft.currentStep, qint64(0), qint64(InvoiceImportState::kLastStep)));
    });
    // The parse seeded the rows before the saved quantities and pack sizes were back on the lines.
    // From the stock receipt on, they are seeded again from the restored lines.
    if (state_.currentStep > 3)
        initAllocations();
    // Done after the seeding, which ticks unlinked lines for receiving and would undo a saved
    // choice not to receive one.
    update([&](InvoiceImportState& s) {
        for (qsizetype i = 0; i < s.lines.size(); ++i) {
            const auto review = draft.lineReviews.constFind(invoiceLineKey(i, s.lines.at(i)));
            if (review != draft.lineReviews.cend())
                s.lines[i].receiveStock = review->receiveStock;
        }
        s.draftSavingSuspended = false;
    });
    // With 5 reviews saved and 3 matched to a line, the message speaks of 2. This case is tested
    // first, so if pack sizes were dropped as well, only the price message is shown.
    const qsizetype unrestored = draft.lineReviews.size() - restored;
    const bool packsLost = state_.packOverrides.isEmpty() && !draft.packOverrides.isEmpty();
    if (unrestored > 0) {
        co_return Resumed{QStringLiteral("Resumed import \u2014 but %1 price edit%2 could not be safely restored. Please "
                                         "re-check the Price Review step.")
                              .arg(unrestored)
                              .arg(unrestored == 1 ? QString() : QStringLiteral("s")),
            true};
    }
    if (packsLost)
        co_return Resumed{
            QStringLiteral("Resumed import \u2014 but please re-check pack sizes (they could not be safely restored)"), true};
    co_return Resumed{QStringLiteral("Resumed unfinished import"), false};
}

} // namespace ravelin
