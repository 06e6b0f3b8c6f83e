#pragma once

#include "state/provider.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ravelin {

// Hands a PDF to the system print dialog, named by the file name it is saved under
// ("receipt_1001.pdf"), and completes when the dialog has closed. The dialog belongs to
// the user-interface layer, which supplies it at start-up; without it every print fails
// with a readable error.
using PdfPrintDialog = std::function<QCoro::Task<>(QByteArray pdf, QString fileName)>;
extern const state::Provider<PdfPrintDialog> pdfPrintDialogProvider;

} // namespace ravelin
