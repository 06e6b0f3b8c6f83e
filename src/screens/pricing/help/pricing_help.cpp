#include "screens/pricing/help/pricing_help.h"

namespace ravelin::pricing {

QList<HelpSection> markupHelp()
{
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("Define markup rules that calculate the recommended selling price from the supplier cost "
                           "price. Rules can be set by product type, supplier, or applied globally.")},
        {QStringLiteral("Markup Rules"),
            QStringLiteral("Each rule specifies a multiplier or percentage applied to the unit cost to arrive at the "
                           "selling price. For example, a 2.5\u00D7 markup on a \u00A310 cost gives a \u00A325 selling "
                           "price.")},
        {QStringLiteral("Applying Markups"),
            QStringLiteral("After setting rules, use the Pricing screen to preview and push the calculated prices to "
                           "Shopify.")},
    };
}

void showMarkupHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Pricing Markup"), markupHelp());
}

} // namespace ravelin::pricing
