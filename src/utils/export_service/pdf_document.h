#pragma once

#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_column.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <functional>
#include <variant>

namespace ravelin {

// Where a page's column sits in its content area.
enum class PdfPlacement { top, centred };

// A page of its own: its column at the top of the content area (a column width of 0
// fills it, another is centred) or centred in it, over a picture fitted to the area
// without distortion and centred. An unbounded format gives a page as tall as the
// column and the margins.
struct PdfPage {
    PageFormat format;
    QMarginsF margins;
    PdfColumn column;
    PdfPlacement placement = PdfPlacement::top;
    double columnWidth = 0;
    QImage underlay;
    double underlayOpacity = 1;
};

// Where a page stands in its document, for the bands that number it.
struct PdfPageNumber {
    int page = 0; // from 1
    int count = 0;
};
using PdfBand = std::function<PdfColumn(const PdfPageNumber&)>;

// A run of pages: the body flows over as many as it needs, each page with the header
// at the top of its content area and the footer at its foot, `footerGap` below the
// body. Either band may be left out.
struct PdfFlow {
    PageFormat format;
    QMarginsF margins;
    PdfColumn body;
    PdfBand header;
    PdfBand footer;
    double footerGap = 0;
};

// A document of pages and flows in order, numbered through: a flow's bands see their
// page's number among all the document's pages and the count of them. Everything is
// set at 72 units to the inch, so a size in code is a size on the page, with text
// measured by the writer's own metrics.
class PdfDocument {
public:
    void addPage(PdfPage page) { parts_.append(std::move(page)); }
    void addFlow(PdfFlow flow) { parts_.append(std::move(flow)); }

    // The PDF's bytes; throws ravelin::Error when the writer cannot start.
    QByteArray pdf() const;

private:
    QList<std::variant<PdfPage, PdfFlow>> parts_;
};

// The column as a one-page PDF. An unbounded format gets a page as tall as the content
// and the margins; a column width of 0 fills the width between the margins, another
// width is centred at the top.
QByteArray singlePagePdf(const PdfColumn& column, const PageFormat& format, const QMarginsF& margins, double columnWidth = 0);

} // namespace ravelin
