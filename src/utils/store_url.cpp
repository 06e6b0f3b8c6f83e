#include "utils/store_url.h"

#include <QRegularExpression>

namespace ravelin {

QString normaliseStoreUrl(const QString& typed)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression scheme(QStringLiteral("^[a-z][a-z0-9+.-]*://"));
    QString url = typed;
    url.remove(blanks);
    url = url.toLower();
    url.remove(scheme);
    const qsizetype end = url.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        url.truncate(end);
    return url;
}

} // namespace ravelin
