/*
 * Supplies the default print dialog, a coroutine that fails with a readable message.
 */
#include "providers/print_dialog_provider.h"

#include "platform/error.h"

namespace ravelin {

namespace {
QCoro::Task<> noPrintDialog(QByteArray, QString)
{
    throw Error(QStringLiteral("Printing is not available: this program has no print dialog."));
    // Never reached, but it makes this a coroutine, so the error surfaces at the co_await and not
    // at the call.
    co_return;
}
} // namespace

const state::Provider<PdfPrintDialog> pdfPrintDialogProvider(
    QStringLiteral("pdfPrintDialogProvider"), [](state::Ref&) { return PdfPrintDialog(noPrintDialog); });

} // namespace ravelin
