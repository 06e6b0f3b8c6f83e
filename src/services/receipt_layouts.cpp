/*
 * Lays out a one-page print that shows the shop name, the printer's host and the character width
 * in use.
 */
#include "services/receipt_layouts.h"

namespace ravelin {

QByteArray buildPrinterTestPage(const QString& shopName, const QString& host, ReceiptWidth width)
{
    EscPosBuilder page(width);
    page.reset();
    page.align(PosAlign::centre);
    page.size(true);
    page.line(QStringLiteral("PRINTER TEST"));
    page.size();
    page.line(shopName);
    page.rule();
    page.align(PosAlign::left);
    page.line(QStringLiteral("If you can read this, printing works."));
    // The number comes from the width passed in, so a wrong setting shows against the rule and the
    // wrapped line.
    page.labelValue(QStringLiteral("Paper width"), QString::number(page.charsPerLine()) + QStringLiteral(" characters"));
    page.labelValue(QStringLiteral("Printer"), host);
    // The pound sign lies outside ASCII, so it tests the encoding as well.
    page.labelValue(QStringLiteral("Sample price"), QStringLiteral("\u00A31,234.56"));
    // 58 characters: the line wraps on both paper widths.
    page.wrapped(QStringLiteral("Sample item: Glenkestrel 18 Year Old Sherry Cask, Speyside"));
    page.cut();
    return page.build();
}

} // namespace ravelin
