#include "utils/export_service/document_formats.h"

#include <cstdlib>

namespace ravelin {

QString shortDate(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString plainMoney(qint64 pence)
{
    const qint64 magnitude = std::llabs(pence);
    return QStringLiteral("£%1%2.%3")
        .arg(pence < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QChar(u'0'));
}

} // namespace ravelin
