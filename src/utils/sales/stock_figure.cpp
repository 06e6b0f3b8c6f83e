#include "utils/sales/stock_figure.h"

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

} // namespace ravelin
