#pragma once

#include "support/pdf_pages.h"

#include <QMarginsF>
#include <QRectF>

#include <gtest/gtest.h>

namespace ravelin::test {

// A page's text with every run of blanks made one space, and the typeface's ligatures
// ("ﬁ") read as their letters.
inline QString pageWords(const RenderedPdf& pdf, int page)
{
    return pdf.pageTexts.value(page).normalized(QString::NormalizationForm_KC).simplified();
}

inline QString allWords(const RenderedPdf& pdf)
{
    return pdf.pageTexts.join(u' ').normalized(QString::NormalizationForm_KC).simplified();
}

// Nothing is drawn in the page's margins, a point in from the content area each side
// (a ruled table's edge lines stand half their width outside it).
inline void expectMarginsBlank(const RenderedPdf& pdf, const QMarginsF& margins, const std::string& name)
{
    const QSizeF size = pdf.pageSize;
    const QRectF bands[] = {{0, 0, size.width(), margins.top() - 1},
        {0, size.height() - margins.bottom() + 1, size.width(), margins.bottom() - 1},
        {0, 0, margins.left() - 1, size.height()},
        {size.width() - margins.right() + 1, 0, margins.right() - 1, size.height()}};
    for (int page = 0; page < pdf.pageCount; ++page)
        for (const QRectF& band : bands)
            EXPECT_TRUE(pdf.inkBoundsOn(page, band).isEmpty()) << name << " page " << page + 1 << " ink in the margin";
}

} // namespace ravelin::test
