#include "utils/export_service/document_formats.h"

#include <QLocale>

namespace ravelin {

QString shortDate(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString shortDateTime(const QDateTime& time) { return time.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

QString fileStamp(const QDateTime& time) { return time.toString(QStringLiteral("yyyyMMdd_HHmmss")); }

QString fileDay(const QDate& date) { return date.toString(QStringLiteral("yyyyMMdd")); }

QString isoDay(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString groupedWhole(qint64 value) { return QLocale(QLocale::English, QLocale::UnitedKingdom).toString(value); }

QString signedWhole(qint64 value)
{
    return value < 0 ? QString::number(value) : QStringLiteral("+") + QString::number(value);
}

QString itemLabel(const QString& productTitle, const QString& variantTitle)
{
    if (variantTitle.isEmpty() || variantTitle == QStringLiteral("Default Title"))
        return productTitle;
    return productTitle + QStringLiteral(" \u2014 ") + variantTitle;
}

} // namespace ravelin
