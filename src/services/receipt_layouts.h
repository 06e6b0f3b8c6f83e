#pragma once

#include "services/escpos_builder.h"

#include <QByteArray>
#include <QString>

namespace ravelin {

// The paper layouts of the network receipt printer: pure functions from plain values
// to ESC/POS bytes, each starting with a reset and ending with a cut.

// A short page that proves the printer, the paper width and the pound sign's code page.
QByteArray buildPrinterTestPage(const QString& shopName, const QString& host, ReceiptWidth width);

} // namespace ravelin
