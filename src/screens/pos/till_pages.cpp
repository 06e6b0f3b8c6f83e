/*
 * Ties each till route to a function that makes its page from a page context.
 */
#include "screens/pos/till_pages.h"

#include "navigation/page_builders.h"
#include "screens/pos/missing_sale_page.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/pos_payment_screen.h"
#include "screens/pos/receipt_screen.h"
#include "screens/pos/tip_selection_screen.h"

namespace ravelin::pos {

void registerTillPages(navigation::PageBuilders& pages)
{
    // Two routes share this builder, yet each call makes a new screen.
    const auto till = [](const navigation::PageContext& c) { return new PosNewScreen(c.container, c.router); };
    pages.add(QStringLiteral("/pos"), till);
    pages.add(QStringLiteral("/pos-new"), till);
    pages.add(QStringLiteral("/pos/tip"), [](const navigation::PageContext& c) -> QWidget* {
        // Without this check, value() would give a default PosPaymentArgs for arguments of another
        // type, and the tip page would open without a real sale.
        if (c.arguments.metaType() != QMetaType::fromType<PosPaymentArgs>())
            return missingSalePage(QStringLiteral("Add a tip"), QStringLiteral("There is no sale to pay for."), c.router);
        return new TipSelectionScreen(c.container, c.router, c.arguments.value<PosPaymentArgs>());
    });
    pages.add(QStringLiteral("/pos/payment"), buildPaymentPage);
    pages.add(QStringLiteral("/pos/receipt"), buildReceiptPage);
}

} // namespace ravelin::pos
