#pragma once

#include "utils/export_service/pdf_theme.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointF>
#include <QStringList>

namespace bench {

// The floor of a PDF document: its texts drawn a line each, lineHeight apart, in the
// theme's regular face at 9 pt on A4, a new page when one is full.
inline QByteArray plainPdf(const QStringList& texts, double lineHeight)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.setFont(ravelin::pdfTheme().font(ravelin::PdfFace::regular, 9));
    double y = 40;
    for (const QString& text : texts) {
        if (y > 800) {
            writer.newPage();
            y = 40;
        }
        painter.drawText(QPointF(32, y), text);
        y += lineHeight;
    }
    painter.end();
    return buffer.data();
}

} // namespace bench
