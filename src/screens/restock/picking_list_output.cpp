/*
 * Turns a picking list into a PDF or CSV file that is saved and opened, or into a print job. The
 * content comes from the builders in transfer_documents, DocumentOutput writes and opens the
 * files, and an exception thrown while building, saving or printing is caught and shown over the
 * context widget. The tasks take the document by value, so their copy stays valid across
 * suspensions whatever the screen does with its own state.
 */
#include "screens/restock/picking_list_output.h"

#include "platform/error.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/document_output.h"
#include "utils/stock/transfer_documents.h"
#include "widgets/pdf_printing.h"
#include "widgets/transient_message.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace ravelin::restock {

namespace {

void sayFailed(QWidget* context, const std::exception_ptr& error)
{
    ui::showTransientMessage(context, QStringLiteral("Export failed: ") + errorMessage(error), ui::MessageTone::Error);
}

} // namespace

QCoro::Task<> exportPickingListPdf(
    state::ProviderContainer& container, QWidget* context, PickingListDocument document, QString fileName)
{
    // The widget can be destroyed while the task is suspended, so it is tested again after the
    // awaits. The file is still saved and opened then; just the message is dropped.
    QPointer<QWidget> self(context);
    const DocumentOutput output(container.read(desktopLauncherProvider));
    try {
        const QByteArray pdf = co_await buildPickingListPdf(document.date, document.from, document.items, document.to);
        const QString path = co_await output.saveAndOpenPdf(pdf, fileName);
        if (self)
            ui::showTransientMessage(self, QStringLiteral("PDF saved: ") + path);
    } catch (...) {
        if (self)
            sayFailed(self, std::current_exception());
    }
}

QCoro::Task<> exportPickingListCsv(
    state::ProviderContainer& container, QWidget* context, PickingListDocument document, QString fileName)
{
    QPointer<QWidget> self(context);
    // The container is read here, before the first suspension, and not touched afterwards.
    const DocumentOutput output(container.read(desktopLauncherProvider));
    try {
        const QString csv = rowsToCsv(buildPickingListCsv(document.date, document.from, document.items, document.to));
        const QString path = co_await output.saveAndOpenCsv(csv, fileName);
        if (self)
            ui::showTransientMessage(self, QStringLiteral("CSV saved: ") + path);
    } catch (...) {
        if (self)
            sayFailed(self, std::current_exception());
    }
}

QCoro::Task<> printPickingList(QWidget* context, PickingListDocument document)
{
    QPointer<QWidget> self(context);
    try {
        const QByteArray pdf = co_await buildPickingListPdf(document.date, document.from, document.items, document.to);
        const QString fileName = pickingListFileName(document.date, QStringLiteral(".pdf"));
        // The print call is handed the widget itself, so printing is skipped when the widget went
        // away during the build.
        if (self)
            co_await ui::printPdf(pdf, self, fileName);
    } catch (...) {
        if (self)
            sayFailed(self, std::current_exception());
    }
}

} // namespace ravelin::restock
