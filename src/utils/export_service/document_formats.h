#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace ravelin {

// The short date of documents and CSV rows: "dd/MM/yyyy".
QString shortDate(const QDate& date);
// A time in documents: "dd/MM/yyyy HH:mm".
QString shortDateTime(const QDateTime& time);
// The stamps that end exported file names: "yyyyMMdd_HHmmss" and "yyyyMMdd".
QString fileStamp(const QDateTime& time);
QString fileDay(const QDate& date);
// "yyyy-MM-dd", the calendar date of CSV cells and some file names.
QString isoDay(const QDate& date);

// A whole number with thousands separators: "1,234", "-5".
QString groupedWhole(qint64 value);
// A difference with its sign always shown: "+0", "+2", "-3".
QString signedWhole(qint64 value);

// How documents name a product variant: the product title alone when the variant title
// is empty or "Default Title", else the product title, " — " and the variant title.
QString itemLabel(const QString& productTitle, const QString& variantTitle);

} // namespace ravelin
