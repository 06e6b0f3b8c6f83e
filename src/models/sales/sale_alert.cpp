#include "models/sales/sale_alert.h"

namespace ravelin {

QString SaleAlertItem::displayTitle() const
{
    if (variantTitle && !variantTitle->isEmpty() && *variantTitle != QLatin1String("Default Title"))
        return title + QStringLiteral(" \u00b7 ") + *variantTitle;
    return title;
}

} // namespace ravelin
