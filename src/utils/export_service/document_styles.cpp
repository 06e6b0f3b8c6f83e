/*
 * Builds the table look, centred rules and single-flow PDFs that documents share.
 */
#include "utils/export_service/document_styles.h"

#include "utils/export_service/pdf_theme.h"

namespace ravelin {

PdfTableStyle ruledTableStyle(const PdfTheme& theme, double size)
{
    PdfTableStyle style;
    style.headingFont = theme.font(PdfFace::bold, size);
    style.bodyFont = theme.font(PdfFace::regular, size);
    style.padding = PdfInsets(4, 3);
    style.border = 1;
    return style;
}

void bandRule(PdfColumn& column, double band, double thickness)
{
    // A 1 pt rule in a 10 pt band gets 4.5 pt on each side; a rule thicker than its band gets no
    // margin and takes its full thickness.
    const double margin = std::max(0.0, (band - thickness) / 2);
    column.space(margin);
    column.rule(thickness);
    column.space(margin);
}

QByteArray flowingPdf(const PageFormat& format, PdfColumn header, PdfColumn body, PdfBand footer, double footerGap)
{
    PdfFlow flow{format, format.margins, std::move(body), {}, std::move(footer), footerGap};
    // The header is returned as a copy, so the captured one is still there for the next page.
    flow.header = [header = std::move(header)](const PdfPageNumber&) { return header; };
    PdfDocument document;
    document.addFlow(std::move(flow));
    return document.pdf();
}

} // namespace ravelin
