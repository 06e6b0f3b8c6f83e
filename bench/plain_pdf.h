#pragma once

#include "utils/export_service/pdf_theme.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointF>
#include <QStringList>

#include <vector>

namespace bench {

// A line of a floor's page, and whether the document sets it in the theme's bold face.
struct PlainLine {
    QString text;
    bool bold = false;
};

// The floor of a PDF document: its lines drawn one under another, lineHeight apart, in the
// theme's regular or bold face at 9 pt on A4, a new page when one is full. A document set
// in both faces embeds both, a cost fixed per face whatever its text: its floor pays it too.
inline QByteArray plainPdf(const std::vector<PlainLine>& lines, double lineHeight)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const QFont regular = ravelin::pdfTheme().font(ravelin::PdfFace::regular, 9);
    const QFont bold = ravelin::pdfTheme().font(ravelin::PdfFace::bold, 9);
    double y = 40;
    for (const PlainLine& line : lines) {
        if (y > 800) {
            writer.newPage();
            y = 40;
        }
        painter.setFont(line.bold ? bold : regular);
        painter.drawText(QPointF(32, y), line.text);
        y += lineHeight;
    }
    painter.end();
    return buffer.data();
}

// The floor of a document set in the regular face alone.
inline QByteArray plainPdf(const QStringList& texts, double lineHeight)
{
    std::vector<PlainLine> lines;
    lines.reserve(texts.size());
    for (const QString& text : texts)
        lines.push_back({text});
    return plainPdf(lines, lineHeight);
}

} // namespace bench
