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
    const double margin = std::max(0.0, (band - thickness) / 2);
    column.space(margin);
    column.rule(thickness);
    column.space(margin);
}

} // namespace ravelin
