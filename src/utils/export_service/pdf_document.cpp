/*
 * Turns a list of single pages and flowing runs into PDF bytes in two passes. The first lays every
 * part out into page records, measuring with the same QPdfWriter that is later drawn on; the
 * second paints the records in order. The split is needed because a flow's bands are given the
 * total page count, which is known only once the last part is laid out. Records of a flow point
 * back into the document's own list of parts, so that list must stay unchanged until painting
 * ends.
 */
#include "utils/export_service/pdf_document.h"

#include "platform/error.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace ravelin {

namespace {

// One page as laid out: its size and content area, and what is drawn where.
struct LaidOutPage {
    QSizeF size;
    QRectF content;
    PdfColumn body;
    double bodyTop = 0;
    double bodyWidth = 0;
    double bodyLeft = 0;
    QImage underlay;
    double underlayOpacity = 1;
    // The flow's bands, drawn once the page count is known.
    const PdfFlow* flow = nullptr;
};

QRectF contentArea(const QSizeF& size, const QMarginsF& margins)
{
    return QRectF(margins.left(), margins.top(), size.width() - margins.left() - margins.right(),
        size.height() - margins.top() - margins.bottom());
}

LaidOutPage layOutPage(const PdfPage& page, QPaintDevice* device)
{
    LaidOutPage out;
    const double free = page.format.size.width() - page.margins.left() - page.margins.right();
    out.bodyWidth = page.columnWidth > 0 ? page.columnWidth : free;
    out.size = page.format.size;
    const double height = page.column.height(out.bodyWidth, device);
    // An unbounded format takes its height from the column, so this must come before the content
    // area is worked out. The height is rounded up so the page is never shorter than its content:
    // 100.2 pt with margins of 10 pt above and below gives 121 pt.
    if (page.format.unbounded())
        out.size.setHeight(std::ceil(height + page.margins.top() + page.margins.bottom()));
    out.content = contentArea(out.size, page.margins);
    out.body = page.column;
    // Half the unused width goes to the left: with 200 pt free and a 150 pt column, the body
    // starts 25 pt inside the margin.
    out.bodyLeft = out.content.left() + (free - out.bodyWidth) / 2;
    out.bodyTop = out.content.top();
    if (page.placement == PdfPlacement::centred)
        out.bodyTop += (out.content.height() - height) / 2;
    out.underlay = page.underlay;
    out.underlayOpacity = page.underlayOpacity;
    return out;
}

// A band's height on each part of a flow, made and measured once a part: pagination
// asks for it block after block.
class BandHeights {
public:
    BandHeights(const PdfBand& band, int firstPage, double width, QPaintDevice* device)
        : band_(band), firstPage_(firstPage), width_(width), device_(device)
    {
    }

    double operator()(int part)
    {
        if (!band_)
            return 0;
        // Parts are measured in order up to the one asked for, and a repeated request only reads
        // the list. With `firstPage_` 3, part 0 is measured as page 3 and part 1 as page 4.
        while (heights_.size() <= part) {
            const int page = firstPage_ + int(heights_.size());
            heights_.append(band_({page, page}).height(width_, device_));
        }
        return heights_[part];
    }

private:
    const PdfBand& band_;
    int firstPage_;
    double width_;
    QPaintDevice* device_;
    QList<double> heights_;
};

// The flow's pages, numbered from `firstPage`; the count is not known yet, so the
// bands are measured with the pages numbered so far (their height does not hang on
// the count).
QList<LaidOutPage> layOutFlow(const PdfFlow& flow, int firstPage, QPaintDevice* device)
{
    const QRectF content = contentArea(flow.format.size, flow.margins);
    BandHeights header(flow.header, firstPage, content.width(), device);
    BandHeights footerBand(flow.footer, firstPage, content.width(), device);
    const auto footer = [&](int part) {
        const double height = footerBand(part);
        // The gap counts only under a footer that has height. In a 700 pt content area, a 40 pt
        // header, a 20 pt footer and a 10 pt gap leave 630 pt for the body.
        return height > 0 ? height + flow.footerGap : 0;
    };
    const QList<PdfColumn> parts = flow.body.paginate(
        content.width(), device, [&](int part) { return content.height() - header(part) - footer(part); });
    QList<LaidOutPage> pages;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        LaidOutPage page;
        page.size = flow.format.size;
        page.content = content;
        page.body = parts[i];
        page.bodyLeft = content.left();
        page.bodyWidth = content.width();
        page.bodyTop = content.top() + header(int(i));
        page.flow = &flow;
        pages.append(std::move(page));
    }
    return pages;
}

void paintPage(QPainter& painter, const LaidOutPage& page, const PdfPageNumber& number)
{
    // Painted first so that the body lies over it; the save and restore keep its opacity from
    // reaching the text.
    if (!page.underlay.isNull()) {
        const QSizeF fitted = QSizeF(page.underlay.size()).scaled(page.content.size(), Qt::KeepAspectRatio);
        const QRectF target(page.content.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.save();
        painter.setOpacity(page.underlayOpacity);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, page.underlay);
        painter.restore();
    }
    const auto paintAt = [&](const PdfColumn& column, double left, double top, double width) {
        painter.save();
        painter.translate(left, top);
        column.paint(painter, width);
        painter.restore();
    };
    paintAt(page.body, page.bodyLeft, page.bodyTop, page.bodyWidth);
    if (!page.flow)
        return;
    const double width = page.content.width();
    if (page.flow->header)
        paintAt(page.flow->header(number), page.content.left(), page.content.top(), width);
    if (page.flow->footer) {
        // Built with the final count and measured again, so that its foot meets the bottom of the
        // content area.
        const PdfColumn footer = page.flow->footer(number);
        paintAt(footer, page.content.left(), page.content.bottom() - footer.height(width, painter.device()), width);
    }
}

QPageLayout layoutFor(const QSizeF& size)
{
    // ExactMatch keeps a custom size from being replaced by a standard one close to it. Full-page
    // mode puts the origin at the paper's corner, as the content area already allows for the
    // margins.
    QPageLayout layout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait, QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace

QByteArray PdfDocument::pdf() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One unit is one point, so every size here is the size on the page.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Ravelin"));

    QList<LaidOutPage> pages;
    for (const auto& part : parts_) {
        if (const auto* page = std::get_if<PdfPage>(&part))
            pages.append(layOutPage(*page, &writer));
        else
            pages += layOutFlow(std::get<PdfFlow>(part), int(pages.size()) + 1, &writer);
    }
    if (pages.isEmpty())
        throw Error(QStringLiteral("A PDF document needs at least one page."));

    // Beginning the painter opens the first page, so its size is set before that; for later pages
    // the layout is set before newPage, which applies it.
    writer.setPageLayout(layoutFor(pages.first().size));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Could not start the PDF document."));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutFor(pages[i].size));
            writer.newPage();
        }
        paintPage(painter, pages[i], {int(i) + 1, int(pages.size())});
    }
    // Ending the painter completes the PDF in the buffer, so the bytes are read only afterwards.
    painter.end();
    return buffer.data();
}

QByteArray singlePagePdf(const PdfColumn& column, const PageFormat& format, const QMarginsF& margins, double columnWidth)
{
    PdfDocument document;
    document.addPage({format, margins, column, PdfPlacement::top, columnWidth, {}});
    return document.pdf();
}

} // namespace ravelin
