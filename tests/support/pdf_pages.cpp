#include "support/pdf_pages.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "platform/poppler_document.h"
#include <poppler/qt6/poppler-qt6.h>

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <stdexcept>

namespace ravelin::test {

QByteArray textPdf(const QString& text)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(QPointF(200, 200), text);
    painter.end();
    return pdf;
}

RenderedPdf renderPdf(const QByteArray& bytes, double pixelsPerPoint)
{
    const platform::PopplerDocument document = platform::loadPopplerDocument(bytes);
    if (!document || document->isLocked() || document->numPages() < 1)
        throw std::runtime_error("not a readable PDF");
    RenderedPdf rendered;
    rendered.pageCount = document->numPages();
    rendered.pixelsPerPoint = pixelsPerPoint;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        rendered.pageTexts.append(page->text(QRectF()));
        QList<PdfWord> words;
        for (const std::unique_ptr<Poppler::TextBox>& box : page->textList())
            words.append({box->text(), box->boundingBox()});
        rendered.pageWords.append(words);
        rendered.pageImages.append(
            page->renderToImage(72 * pixelsPerPoint, 72 * pixelsPerPoint).convertToFormat(QImage::Format_Grayscale8));
        if (i == 0)
            rendered.pageSize = page->pageSizeF();
    }
    rendered.text = rendered.pageTexts.first();
    rendered.image = rendered.pageImages.first();
    return rendered;
}

QRectF RenderedPdf::inkBounds(const QRectF& within) const { return inkBoundsOn(0, within); }

QRectF RenderedPdf::inkBoundsOn(int page, const QRectF& within) const
{
    const QImage& picture = pageImages.value(page);
    const QRect area = within.isNull() ? picture.rect()
                                       : QRectF(within.topLeft() * pixelsPerPoint, within.size() * pixelsPerPoint)
                                             .toAlignedRect()
                                             .intersected(picture.rect());
    int left = area.right() + 1, top = area.bottom() + 1, right = area.left() - 1, bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* line = picture.constScanLine(y);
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

QRectF RenderedPdf::wordBox(int page, const QString& word) const
{
    for (const PdfWord& w : pageWords.value(page)) {
        if (w.text == word)
            return w.box;
    }
    return {};
}

FoundQr RenderedPdf::qrCodeOn(int page) const
{
    const QImage& picture = pageImages.value(page);
    const ZXing::ImageView view(picture.constBits(), picture.width(), picture.height(), ZXing::ImageFormat::Lum,
        int(picture.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid())
        return {};
    const auto& corners = result.position();
    const QPointF topLeft(corners.topLeft().x, corners.topLeft().y);
    const QPointF bottomRight(corners.bottomRight().x + 1, corners.bottomRight().y + 1);
    return {QString::fromStdWString(result.text()), QRectF(topLeft / pixelsPerPoint, bottomRight / pixelsPerPoint)};
}

} // namespace ravelin::test
