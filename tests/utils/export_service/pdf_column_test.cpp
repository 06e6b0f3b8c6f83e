/*
 * Lays out small columns, turns them into PDF bytes and measures what comes back: page size, the
 * bounds of the ink, and the names of the fonts in the file. The column tests use rules as
 * markers, because a rule's ink shows where the content area begins and ends. The theme tests set
 * one text per face and search the font names, so a replaced face shows up by name. Lengths are
 * PDF points, 72 to the inch.
 */
#include "utils/export_service/pdf_column.h"

#include "support/pdf_pages.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"

#include <QFontInfo>

#include <poppler/qt6/poppler-qt6.h>

#include <algorithm>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::renderPdf;

namespace {

TEST(PdfColumn, A4MarginsAreTwoCentimetresOnEverySide)
{
    // Two centimetres are 2 / 2.54 * 72 = 56.69 points, so about 728.5 of the 841.89 are left for
    // content. The 2 points taken off the space make room for the two rules, which puts the last
    // rule's ink right on the bottom margin.
    const double inner = 841.89 - 2 * pageFormats::kTwoCentimetres;
    PdfColumn column;
    column.rule();
    column.space(inner - 2);
    column.rule();
    const auto pdf = renderPdf(singlePagePdf(column, pageFormats::a4Portrait, pageFormats::a4Portrait.margins), 4);

    EXPECT_NEAR(pdf.pageSize.width(), 595.28, 0.5);
    EXPECT_NEAR(pdf.pageSize.height(), 841.89, 0.5);
    const QRectF ink = pdf.inkBounds();
    EXPECT_NEAR(ink.left(), 56.69, 0.3);
    EXPECT_NEAR(ink.top(), 56.69, 0.3);
    EXPECT_NEAR(pdf.pageSize.width() - ink.right(), 56.69, 0.5);
    EXPECT_NEAR(pdf.pageSize.height() - ink.bottom(), 56.69, 0.5);
}

TEST(PdfColumn, AnUnboundedPageIsAsTallAsItsContentHoweverLong)
{
    const PdfTheme& theme = pdfTheme();
    // One row and two hundred must both give a single page, so the height has to come from the
    // content.
    for (const int lines : {1, 200}) {
        SCOPED_TRACE(lines);
        PdfColumn column;
        for (int i = 0; i < lines; ++i)
            column.row(QStringLiteral("Row %1 with a label long enough to wrap onto a second line").arg(i),
                       QStringLiteral("£1.00"), theme.font(PdfFace::regular, 10));
        column.rule();
        const auto pdf = renderPdf(singlePagePdf(column, pageFormats::roll80mm, QMarginsF(4, 6, 4, 6)));
        EXPECT_EQ(pdf.pageCount, 1);
        // 80 mm is 80 / 25.4 * 72 = 226.77 points.
        EXPECT_NEAR(pdf.pageSize.width(), 226.77, 0.5);
        const QRectF ink = pdf.inkBounds();
        EXPECT_NEAR(pdf.pageSize.height() - ink.bottom(), 6, 1.0) << "the closing rule ends at the bottom margin";
        EXPECT_NEAR(ink.left(), 4, 0.6);
        EXPECT_NEAR(pdf.pageSize.width() - ink.right(), 4, 0.6);
        EXPECT_GT(pdf.pageSize.height(), lines * 24) << "each label wrapped onto two lines";
    }
}

} // namespace

namespace {

QStringList embeddedFonts(const QByteArray& pdf)
{
    QStringList names;
    // fonts() returns its list by value, so the loop can use it after the temporary document is
    // gone.
    for (const Poppler::FontInfo& font : Poppler::Document::loadFromData(pdf)->fonts())
        names.append(font.name());
    return names;
}

TEST(PdfTheme, WithoutItsOwnFacesADocumentIsSetInTheHelveticaStandIn)
{
    const PdfTheme bare = PdfTheme::load(QStringLiteral("/nonexistent"));
    for (const PdfFace face : {PdfFace::regular, PdfFace::bold, PdfFace::italic})
        EXPECT_FALSE(bare.hasOwnFace(face));
    const QFont bold = bare.font(PdfFace::bold, 11);
    // QFontInfo reports the font actually matched, while QFont would only repeat the family asked
    // for.
    EXPECT_EQ(QFontInfo(bold).family(), QStringLiteral("Liberation Sans"));
    EXPECT_FALSE(QFontInfo(bold).bold()) << "a replaced face loses its style";

    PdfColumn column;
    column.text(QStringLiteral("Offline"), bare.font(PdfFace::regular, 12));
    column.text(QStringLiteral("Bold"), bold);
    const QStringList fonts = embeddedFonts(singlePagePdf(column, pageFormats::a5Portrait, pageFormats::a5Portrait.margins));
    ASSERT_FALSE(fonts.isEmpty());
    // An embedded subset carries a prefix before its font name, so the test is for containment,
    // not equality.
    for (const QString& name : fonts)
        EXPECT_TRUE(name.contains(QStringLiteral("LiberationSans"))) << name.toStdString();
}

TEST(PdfTheme, TheBundledFacesAreNunitoWithTheStandInForBoldItalic)
{
    const PdfTheme& theme = pdfTheme();
    // The regular face stands for the whole Nunito set here; the other faces are not probed before
    // they are used.
    if (!theme.hasOwnFace(PdfFace::regular))
        GTEST_SKIP() << "the Nunito faces are not installed (scripts/fetch-fonts)";
    PdfColumn column;
    column.text(QStringLiteral("Regular"), theme.font(PdfFace::regular, 12));
    column.text(QStringLiteral("Bold"), theme.font(PdfFace::bold, 12));
    column.text(QStringLiteral("Italic"), theme.font(PdfFace::italic, 12));
    column.text(QStringLiteral("Bold italic"), theme.font(PdfFace::boldItalic, 12));
    const QStringList fonts = embeddedFonts(singlePagePdf(column, pageFormats::a4Portrait, pageFormats::a4Portrait.margins));
    const auto has = [&](const char* part) {
        return std::any_of(fonts.begin(), fonts.end(), [&](const QString& n) { return n.contains(QLatin1String(part)); });
    };
    EXPECT_TRUE(has("Nunito-Regular")) << fonts.join(u' ').toStdString();
    EXPECT_TRUE(has("Nunito-Bold"));
    EXPECT_TRUE(has("Nunito-Italic"));
    EXPECT_TRUE(has("LiberationSans-BoldItalic"));
}

} // namespace
