#include "providers/purchasing/invoice_import_session.h"

#include "models/stored_fields.h"
#include "platform/background.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/purchasing/invoice_import_draft_store.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/supplier_payables.h"
#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"
#include "utils/export_service/file_read_limits.h"
#include "utils/export_service/xlsx_reader.h"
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
    draftSaveTimer_.setSingleShot(true);
    draftSaveTimer_.setInterval(kDraftDebounceMs);
    connect(&draftSaveTimer_, &QTimer::timeout, this, &InvoiceImportSession::saveDraft);
    // A template that arrives late from the store still fills the hint.
    templates_ = container_.listen(parsingTemplatesProvider, [this](const auto&, const auto&) { prefillHint(); }, true, this);
}

InvoiceImportSession::~InvoiceImportSession()
{
    if (draftSaveTimer_.isActive())
        saveDraft();
    draftSaveTimer_.stop();
}

void InvoiceImportSession::update(const std::function<void(InvoiceImportState&)>& change)
{
    change(state_);
    emit changed();
}

std::optional<Supplier> InvoiceImportSession::supplier() const
{
    for (const Supplier& supplier : container_.read(suppliersProvider)) {
        if (supplier.id == supplierId_)
            return supplier;
    }
    return std::nullopt;
}

QString InvoiceImportSession::title() const
{
    const std::optional<Supplier> found = supplier();
    return QStringLiteral("Import Invoice \u2014 ") + (found ? found->name : QString());
}

void InvoiceImportSession::setStep(int step)
{
    update([step](InvoiceImportState& s) { s.currentStep = std::clamp(step, 0, InvoiceImportState::kLastStep); });
    saveDraft();
}

void InvoiceImportSession::continueStep()
{
    if (state_.canContinue())
        setStep(state_.currentStep + 1);
}

void InvoiceImportSession::back()
{
    if (state_.canGoBack())
        setStep(state_.currentStep - 1);
}

void InvoiceImportSession::tapStep(int step)
{
    if (step < state_.currentStep)
        setStep(step);
}

void InvoiceImportSession::setPasteMode(bool paste)
{
    if (paste == state_.pasteMode)
        return;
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
    const QPointer self(this);
    const quint64 load = startLoading();
    std::optional<QByteArray> bytes;
    QString failure;
    try {
        auto reading = [path] { return readOutsideFile(path, kMaxServiceInvoicePdfBytes, kTooLarge); };
        bytes = co_await platform::runInBackground(std::move(reading));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self || !isLatest(load))
        co_return;
    if (!bytes) {
        loadFailed(failure);
        co_return;
    }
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
        s.lines.clear();
        s.intakeMessage = intake->previewFailure ? std::optional(readFailure(*intake->previewFailure)) : std::nullopt;
    });
    if (pdf)
        prefillHint();
}

QCoro::Task<> InvoiceImportSession::loadPastedText(QString text)
{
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
        s.fileBytes = *csv;
        s.fileName = kPastedInvoiceName;
        s.isExcel = false;
        s.isPdf = false;
        s.pdfPageTexts.reset();
        s.previewRows = *preview;
        s.lines.clear();
    });
}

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
    draft.lineReviews = buildLineReviews(state_.lines);
    if (const std::optional<AppUser> user = container_.read(currentAppUserProvider))
        draft.savedBy = user->name;
    return draft;
}

std::optional<QByteArray> InvoiceImportSession::draftPdf() const
{
    return state_.isPdf && state_.fileBytes ? state_.fileBytes : std::nullopt;
}

void InvoiceImportSession::saveDraft()
{
    if (state_.draftSavingSuspended || state_.committed)
        return;
    if (!state_.extraction || state_.extraction->lines.isEmpty())
        return;
    draftSaveTimer_.stop();
    container_.read(invoiceImportDraftStoreProvider)->save(buildDraft(), container_.read(storeIdProvider), draftPdf());
}

void InvoiceImportSession::saveDraftSoon() { draftSaveTimer_.start(); }

} // namespace ravelin
