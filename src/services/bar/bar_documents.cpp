/*
 * Lays out the bar's printed papers as PDF bytes: a menu with its cover, a summary of open tabs,
 * and one tab for the receipt roll. Each public builder is a coroutine that takes the theme first,
 * moves its inputs into a closure and awaits that closure through runInBackground. The closure
 * calls the matching plain function, which fills columns with text, cells and rules and hands them
 * to a document or a single page. Amounts are brought to whole pence before they are formatted.
 */
#include "services/bar/bar_documents.h"

#include "platform/background.h"
#include "services/bar/bar_tab_lines.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"
#include "utils/pence.h"
#include "utils/money_text.h"

#include <QUrl>

namespace ravelin {

namespace {

const QColor kGrey(0x61, 0x61, 0x61);
const QColor kBoxBorder(0xBD, 0xBD, 0xBD);
// Applies to the cover only: its 44 type becomes 31.68 and its margin of 32 becomes 23.04. The
// menu pages keep the same type sizes and margins on both papers.
constexpr double kA5Scale = 0.72;
constexpr double kPictureOpacity = 0.12;

struct MenuPaper {
    PageFormat format;
    double scale = 1;
};

MenuPaper menuPaper(const QString& size)
{
    return size == QLatin1String("A4") ? MenuPaper{pageFormats::a4Portrait, 1} : MenuPaper{pageFormats::a5Portrait, kA5Scale};
}

// The site as its footer names it: without "https://".
QString withoutScheme(const QString& website)
{
    const QUrl url(website);
    // Removing the scheme leaves the two slashes in front of the host, which mid(2) cuts off. Text
    // without a scheme is returned whole, as cutting it would lose its first two characters.
    return url.isValid() && !url.scheme().isEmpty() ? url.toString(QUrl::RemoveScheme).mid(2) : website;
}

PdfColumn cover(const BarMenuDef& menu, const QString& website, const PdfTheme& theme, double s)
{
    // Scales the type size itself, so callers pass the A4 size; spaces and the QR code's measures
    // must be multiplied by s where they are given.
    const auto centred = [&](PdfColumn& column, const QString& text, PdfFace face, double size, QColor colour = Qt::black) {
        column.text(text, theme.font(face, size * s), Qt::AlignHCenter, colour);
    };
    PdfColumn column;
    centred(column, menu.subtitle, PdfFace::regular, 10);
    column.space(2 * s);
    centred(column, menu.disclaimer, PdfFace::regular, 9, kGrey);
    column.space(60 * s);
    centred(column, QStringLiteral("BRINDLE'S BAR"), PdfFace::bold, 44);
    column.space(24 * s);
    centred(column, menu.title, PdfFace::bold, 26);
    column.space(48 * s);
    centred(column, QStringLiteral("See a picture on the website to help you choose."), PdfFace::regular, 12);
    column.space(14 * s);
    column.qrCode(website, 140 * s, 8 * s);
    column.space(10 * s);
    centred(column, QStringLiteral("Scan to Load the Website"), PdfFace::regular, 12);
    return column;
}

PdfColumn menuBody(const BarMenuRender& menu, const PdfTheme& theme)
{
    PdfColumn body;
    // A menu can arrive without sections, since renderBarMenus keeps a menu even when no product
    // fell to it; the page then carries this notice.
    if (menu.sections.isEmpty()) {
        body.space(20);
        body.text(QStringLiteral("No products in stock for this menu."), theme.font(PdfFace::regular, 12),
            Qt::AlignHCenter, kGrey);
        return body;
    }
    const QFont line = theme.font(PdfFace::regular, 11);
    // Remembers the last group heading printed, so that it appears only where it changes. A
    // section without one does not reset it: groups "Spirits", none, "Spirits" print the heading
    // once.
    std::optional<QString> lastGroup;
    for (const BarMenuRenderSection& section : menu.sections) {
        // The headings stay with the section's first line.
        PdfColumn opening;
        if (section.groupHeading && section.groupHeading != lastGroup) {
            opening.space(12);
            opening.text(*section.groupHeading, theme.font(PdfFace::bold, 15), Qt::AlignHCenter);
            lastGroup = section.groupHeading;
        }
        opening.space(8);
        opening.text(section.heading, theme.font(PdfFace::bold, 12), Qt::AlignHCenter);
        opening.space(4);
        for (qsizetype i = 0; i < section.lines.size(); ++i) {
            const BarMenuLine& item = section.lines[i];
            // A product without a readable price keeps its line, with the price cell left blank.
            const QString price = item.pricePence ? money::total(*item.pricePence) : QString();
            // The first line joins the headings in the opening block, and later lines go straight
            // into the body, so a long section can still run on to the next page. A section
            // without lines would never add its opening to the body and so would print no heading.
            PdfColumn& into = i == 0 ? opening : body;
            into.cells({PdfCell{item.name, line}, PdfCell{price, line, Qt::black, 12}}, 1.5, true);
            // The opening is moved away here, which is sound because lines after the first no
            // longer write to it.
            if (i == 0)
                body.group(std::move(opening));
        }
    }
    return body;
}

QByteArray menuPdf(const BarMenuRender& menu, const QString& paperSize, const QString& website, const QImage& picture,
    const PdfTheme& theme)
{
    const MenuPaper paper = menuPaper(paperSize);
    const double m = 32 * paper.scale;
    PdfDocument document;
    // The cover is added before the flow so that it comes first in the document. It is the only
    // page given the picture.
    document.addPage({paper.format, QMarginsF(m, m, m, m), cover(menu.menu, website, theme, paper.scale),
        PdfPlacement::centred, 0, picture, kPictureOpacity});
    const QString site = withoutScheme(website);
    const BarMenuDef definition = menu.menu;
    PdfFlow flow{paper.format, QMarginsF(40, 26, 40, 26), menuBody(menu, theme), {}, {}, 6};
    // The definition is copied into the closure but the theme is held by reference, so the flow
    // must be used up before this function returns, as it is by document.pdf().
    flow.header = [definition, &theme](const PdfPageNumber&) {
        PdfColumn header;
        header.text(definition.subtitle, theme.font(PdfFace::regular, 9), Qt::AlignHCenter);
        header.text(definition.disclaimer, theme.font(PdfFace::regular, 8), Qt::AlignHCenter, kGrey);
        header.space(6);
        header.rule(0.5);
        return header;
    };
    flow.footer = [site, &theme](const PdfPageNumber& number) {
        const QFont small = theme.font(PdfFace::regular, 8);
        PdfColumn footer;
        footer.cells({PdfCell{QStringLiteral("Page %1 of %2").arg(number.page).arg(number.count), small, kGrey},
                         PdfCell{site, small, kGrey, 8}},
            0);
        return footer;
    };
    document.addFlow(std::move(flow));
    return document.pdf();
}

PdfColumn tabBlock(const DraftOrder& tab, const PdfTheme& theme)
{
    const QFont line = theme.font(PdfFace::regular, 10);
    PdfColumn block;
    // Falls back to the draft's own name only when no tab name is set; a tab name that is set but
    // empty prints as empty.
    block.text(tab.tabName.value_or(tab.name), theme.font(PdfFace::bold, 12));
    block.space(4);
    block.rule(0.5);
    for (const DraftOrderLineItem& item : tab.lineItems) {
        // The value of the whole line, quantity times unit price, in pence: 3 at 4.50 show as
        // 13.50.
        const qint64 amount = lineValuePence(item.quantity, item.price);
        block.cells({PdfCell{withoutBarName(item.title), line}, PdfCell{QStringLiteral("\u00D7%1").arg(item.quantity), line, Qt::black, 8},
                        PdfCell{money::total(amount), line, Qt::black, 8}},
            2);
    }
    block.rule(0.5);
    // The total is the one the order carries, not a sum of the line values above, so the two can
    // differ when the order's total includes anything else.
    block.text(QStringLiteral("Total: ") + money::total(pence::fromPounds(tab.totalPrice)), theme.font(PdfFace::bold, 11),
        Qt::AlignRight);
    return block;
}

QByteArray tabsPdf(const QList<DraftOrder>& tabs, const QDate& printed, const PdfTheme& theme)
{
    PdfColumn body;
    for (const DraftOrder& tab : tabs) {
        // Each tab goes in as a group of its own, so its name, lines and total share one frame.
        body.group(tabBlock(tab, theme), PdfFrame{1, kBoxBorder, 4, 8});
        body.space(10);
    }
    PdfFlow flow{pageFormats::a4Portrait, QMarginsF(32, 32, 32, 32), std::move(body), {}, {}, 0};
    // Worked out once here, before the closure, so that every page shows the same date and count
    // and the closure need not hold the list of tabs.
    const QString counted = QStringLiteral("Printed: %1  |  %2 tab(s)").arg(shortDate(printed)).arg(tabs.size());
    flow.header = [counted, &theme](const PdfPageNumber&) {
        PdfColumn header;
        header.text(QStringLiteral("Brindle's Bar \u2014 Open Tabs"), theme.font(PdfFace::bold, 16));
        header.text(counted, theme.font(PdfFace::regular, 10));
        header.rule();
        header.space(4);
        return header;
    };
    PdfDocument document;
    document.addFlow(std::move(flow));
    return document.pdf();
}

QByteArray tabPdf(const DraftOrder& tab, const QString& title, const QDateTime& printed, const PdfTheme& theme)
{
    const QFont line = theme.font(PdfFace::regular, 10);
    const QFont total = theme.font(PdfFace::bold, 13);
    PdfColumn column;
    column.text(QStringLiteral("Brindle's Bar"), theme.font(PdfFace::bold, 16), Qt::AlignHCenter);
    column.space(4);
    column.text(QStringLiteral("Bar Tab: ") + title, theme.font(PdfFace::regular, 12), Qt::AlignHCenter);
    // A time held in UTC is turned into the machine's zone before printing: 17:30 UTC reads 18:30
    // where the clock is an hour ahead.
    column.text(printed.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")), theme.font(PdfFace::regular, 9),
        Qt::AlignHCenter);
    column.rule(0.5);
    for (const DraftOrderLineItem& item : tab.lineItems) {
        column.cells({PdfCell{QStringLiteral("%1\u00D7  ").arg(item.quantity), theme.font(PdfFace::bold, 10)},
                         PdfCell{withoutBarName(item.title), line, Qt::black, 0, std::nullopt, 0, true},
                         PdfCell{money::total(lineValuePence(item.quantity, item.price)), line, Qt::black, 8}},
            2);
    }
    column.rule(0.5);
    // As in tabBlock, this is the order's own total and not the sum of the rows.
    column.cells({PdfCell{QStringLiteral("TOTAL"), total},
                     PdfCell{money::total(pence::fromPounds(tab.totalPrice)), total, Qt::black, 8}},
        2);
    column.space(8);
    column.text(QStringLiteral("Thank you!"), theme.font(PdfFace::regular, 9), Qt::AlignHCenter);
    // 6 mm in PDF points: 6 / 25.4 × 72 = 17.008, rounded to 17.01.
    constexpr double kSixMillimetres = 17.01;
    return singlePagePdf(
        column, pageFormats::roll80mm, QMarginsF(kSixMillimetres, kSixMillimetres, kSixMillimetres, kSixMillimetres));
}

} // namespace

QImage barPicture() { return QImage(QStringLiteral(":/assets/Images/brindle.png")); }

// The parameters are taken by value because the coroutine can outlive the caller's own variables;
// references could dangle once it is suspended.
QCoro::Task<QByteArray> buildBarMenuPdf(BarMenuRender menu, QString paperSize, QString website, QImage picture)
{
    const PdfTheme theme = pdfTheme();
    // The closure owns everything menuPdf reads, the theme included, so nothing is shared with the
    // caller while it runs. The theme's copy also keeps the references in the header and footer
    // closures valid until the bytes are made.
    auto build = [menu = std::move(menu), paperSize = std::move(paperSize), website = std::move(website),
                     picture = std::move(picture), theme] { return menuPdf(menu, paperSize, website, picture, theme); };
    co_return co_await platform::runInBackground(std::move(build));
}

QCoro::Task<QByteArray> buildBarTabsSummaryPdf(QList<DraftOrder> tabs, QDate printed)
{
    const PdfTheme theme = pdfTheme();
    // The list is moved rather than copied, so tabs must not be read in this coroutine after this
    // line.
    auto build = [tabs = std::move(tabs), printed, theme] { return tabsPdf(tabs, printed, theme); };
    co_return co_await platform::runInBackground(std::move(build));
}

QCoro::Task<QByteArray> buildBarTabPdf(DraftOrder tab, QString title, QDateTime printed)
{
    const PdfTheme theme = pdfTheme();
    // The printing time is fixed by the caller, so a wait before the job runs does not change what
    // the receipt shows.
    auto build = [tab = std::move(tab), title = std::move(title), printed, theme] { return tabPdf(tab, title, printed, theme); };
    co_return co_await platform::runInBackground(std::move(build));
}

QString barTabPdfFileName(const QString& title)
{
    QString name = title;
    // Replaces plain spaces one for one and leaves other characters alone: "Table 4" gives
    // "bar_tab_Table_4.pdf".
    name.replace(u' ', u'_');
    return QStringLiteral("bar_tab_") + name + QStringLiteral(".pdf");
}

} // namespace ravelin
