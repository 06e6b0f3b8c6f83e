#include "utils/suppliers/awrs_reference.h"

#include <QRegularExpression>

namespace ravelin {

QString normaliseAwrsUrn(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace() && c != QLatin1Char('-'))
            out += c;
    }
    return out.toUpper();
}

bool isValidAwrsUrnFormat(const QString& text)
{
    static const QRegularExpression reference(QStringLiteral(R"(^X[A-Z]AW00000\d{6}$)"));
    return reference.match(normaliseAwrsUrn(text)).hasMatch();
}

} // namespace ravelin
