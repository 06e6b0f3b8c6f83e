#include "support/pdf_pages.h"

#include <poppler/qt6/poppler-qt6.h>

#include <stdexcept>

namespace ravelin::test {

RenderedPdf renderPdf(const QByteArray& bytes, double pixelsPerPoint)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked() || document->numPages() < 1)
        throw std::runtime_error("not a readable PDF");
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    RenderedPdf rendered;
    rendered.pageCount = document->numPages();
    rendered.pageSize = page->pageSizeF();
    rendered.text = page->text(QRectF());
    rendered.image = page->renderToImage(72 * pixelsPerPoint, 72 * pixelsPerPoint).convertToFormat(QImage::Format_Grayscale8);
    rendered.pixelsPerPoint = pixelsPerPoint;
    return rendered;
}

QRectF RenderedPdf::inkBounds(const QRectF& within) const
{
    const QRect area = within.isNull() ? image.rect()
                                       : QRectF(within.topLeft() * pixelsPerPoint, within.size() * pixelsPerPoint)
                                             .toAlignedRect()
                                             .intersected(image.rect());
    int left = area.right() + 1, top = area.bottom() + 1, right = area.left() - 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = area.left(); x <= area.right(); ++x) {
            if (line[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < left)
        return {};
    return QRectF(left / pixelsPerPoint, top / pixelsPerPoint, (right + 1 - left) / pixelsPerPoint,
                  (bottom + 1 - top) / pixelsPerPoint);
}

} // namespace ravelin::test
