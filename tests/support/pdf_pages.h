#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace ravelin::test {

// A PDF read back with Poppler: its page count, and its first page's size in points,
// text and picture.
struct RenderedPdf {
    int pageCount = 0;
    QSizeF pageSize;
    QString text;
    QImage image;
    double pixelsPerPoint = 1;

    // The box, in points from the page's top left, of every pixel darker than mid-grey
    // within the area (the whole page when none is given); empty when there is none.
    QRectF inkBounds(const QRectF& within = QRectF()) const;
};

// Throws std::runtime_error when the bytes are no readable PDF.
RenderedPdf renderPdf(const QByteArray& bytes, double pixelsPerPoint = 2);

} // namespace ravelin::test
