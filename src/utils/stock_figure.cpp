#include "utils/stock_figure.h"

namespace ravelin {

std::optional<qint64> parseStockFigure(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QChar c : trimmed) {
        if (!c.isDigit() || c.unicode() > 0x7f)
            return std::nullopt;
    }
    if (trimmed.isEmpty() || trimmed.size() > 7)
        return std::nullopt;
    const qint64 value = trimmed.toLongLong();
    if (value < 0 || value > kMostStockFigure)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseStockLevel(const QString& text)
{
    const QString trimmed = text.trimmed();
    const bool below = trimmed.startsWith(u'-');
    const QString digits = below ? trimmed.mid(1) : trimmed;
    // Leading zeros do not count towards the figure's length.
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == u'0')
        ++first;
    const std::optional<qint64> figure = parseStockFigure(digits.mid(first));
    if (!figure || digits.startsWith(u' '))
        return std::nullopt;
    return below ? -*figure : *figure;
}

} // namespace ravelin
