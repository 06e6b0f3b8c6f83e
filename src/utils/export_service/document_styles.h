#pragma once

#include "utils/export_service/pdf_column.h"
#include "utils/export_service/pdf_document.h"

#include <QColor>

namespace ravelin {

class PdfTheme;

// The greys the documents write secondary text in.
inline const QColor kDocumentGrey(0x75, 0x75, 0x75);
inline const QColor kDocumentDarkGrey(0x61, 0x61, 0x61);

// The ruled table most documents use: headings bold and centred, cells aligned left,
// both at `size` points, 4 pt of space left and right of each text and 3 pt above and
// below, and a 1 pt black line round every cell.
PdfTableStyle ruledTableStyle(const PdfTheme& theme, double size = 9);

// A rule of `thickness` centred in a band `band` high.
void bandRule(PdfColumn& column, double band, double thickness = 1);

// The PDF of one flow over pages of `format`, inside its margins: the same header on
// every page, and the footer when one is given, `footerGap` below the body.
QByteArray flowingPdf(const PageFormat& format, PdfColumn header, PdfColumn body, PdfBand footer = {},
    double footerGap = 0);

} // namespace ravelin
