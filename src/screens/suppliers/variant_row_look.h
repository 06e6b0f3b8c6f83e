#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QSize>

namespace ravelin::suppliers {

// The look of a shop variant's row in the suppliers' sheets: a bold title over a smaller
// detail line, padded alike.
struct VariantRowLook {
    static constexpr int kPadX = 10;
    static constexpr int kPadY = 6;

    static QFont titleFont(QFont font)
    {
        font.setBold(true);
        return font;
    }
    static QFont detailFont(QFont font)
    {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 0.9);
        return font;
    }
    // A row of `width` holding the title and one detail line.
    static QSize rowSize(const QFont& font, int width)
    {
        return {width, QFontMetrics(titleFont(font)).height() + QFontMetrics(detailFont(font)).height() + 2 * kPadY};
    }
};

} // namespace ravelin::suppliers
