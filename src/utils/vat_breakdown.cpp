/*
 * Fills a rate's whole percent into its label: 5 gives "VAT @ 5%".
 */
#include "utils/vat_breakdown.h"

namespace ravelin {

QString VatRate::label() const { return QStringLiteral("VAT @ %1%").arg(percent); }

} // namespace ravelin
