/*
 * Reads the trimmed text as an unsigned decimal and scales it to pence, so "12.5" gives 1250.
 */
#include "utils/payables/typed_amount.h"

#include "utils/exact_decimal.h"

namespace ravelin {

std::optional<qint64> typedPence(QStringView text)
{
    const std::optional<ExactDecimal> read = readUnsignedDecimal(text.trimmed());
    if (!read || read->scale > 2)
        return std::nullopt;
    return read->scaledTo(2);
}

} // namespace ravelin
