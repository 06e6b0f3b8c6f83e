#pragma once

#include "models/online_store/draft_order.h"
#include "services/bar/bar_menu_render.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin {

// The bar's picture from the application's own assets; a null image when it cannot be
// read, and the menu cover then has no watermark.
QImage barPicture();

// The printed menu of one menu: a cover (its subtitle and disclaimer, the bar's name,
// its title, a QR code of the bar's web site and, faintly behind, the bar's picture
// when there is one) and the menu pages (sections, group headings where they change,
// names and prices), each page headed by the subtitle and disclaimer and footed with
// "Page n of m" and the site without its scheme. "A4" gives A4 pages, anything else
// A5, with the cover's type and spacing scaled by 0.72.
QCoro::Task<QByteArray> buildBarMenuPdf(BarMenuRender menu, QString paperSize, QString website, QImage picture);

// The open tabs on A4, one framed block per tab in the order given (its name, or the
// draft's name, its lines and total), under a header on every page dated `printed`.
QCoro::Task<QByteArray> buildBarTabsSummaryPdf(QList<DraftOrder> tabs, QDate printed);

// One tab on the receipt roll (80 mm, 6 mm margins): the bar's name, "Bar Tab: " and the
// title, the time `printed` (local), a row per line (quantity, title without the bar's
// name, value) and the total.
QCoro::Task<QByteArray> buildBarTabPdf(DraftOrder tab, QString title, QDateTime printed);

// The file a tab's printout is saved or shared as: "bar_tab_" and the title with its
// blanks made "_".
QString barTabPdfFileName(const QString& title);

} // namespace ravelin
