#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace ravelin::test {

// One word of a page with its box, in points from the page's top left.
struct PdfWord {
    QString text;
    QRectF box;
};

// A QR code read off a page: its text (empty when none reads) and the box of the
// symbol in points.
struct FoundQr {
    QString text;
    QRectF box;
};

// A PDF read back with Poppler: its page count, its first page's size in points, text
// and picture, and every page's text, words and picture.
struct RenderedPdf {
    int pageCount = 0;
    QSizeF pageSize;
    QString text;
    QImage image;
    double pixelsPerPoint = 1;
    QStringList pageTexts;
    QList<QList<PdfWord>> pageWords;
    QList<QImage> pageImages;

    // The box, in points from the page's top left, of every pixel darker than mid-grey
    // within the area (the whole page when none is given) of the first page, or of the
    // page given; empty when there is none.
    QRectF inkBounds(const QRectF& within = QRectF()) const;
    QRectF inkBoundsOn(int page, const QRectF& within = QRectF()) const;
    // The first word of the page with this text; an empty box when there is none.
    QRectF wordBox(int page, const QString& word) const;
    // The QR code on the page, read with ZXing.
    FoundQr qrCodeOn(int page = 0) const;
};

// A PDF of one page with the text drawn on it (no text layer when the text is empty).
QByteArray textPdf(const QString& text);

// Throws std::runtime_error when the bytes are no readable PDF.
RenderedPdf renderPdf(const QByteArray& bytes, double pixelsPerPoint = 2);

} // namespace ravelin::test
