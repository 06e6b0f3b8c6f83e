#include "screens/pos/till_pages.h"

#include "navigation/page_builders.h"
#include "screens/pos/pos_new_screen.h"
#include "screens/pos/receipt_screen.h"
#include "screens/pos/sale_hand_off_page.h"
#include "screens/pos/tip_selection_screen.h"

namespace ravelin::pos {

namespace {

std::optional<PosPaymentArgs> handOffOf(const QVariant& arguments)
{
    if (!arguments.canConvert<PosPaymentArgs>())
        return std::nullopt;
    return arguments.value<PosPaymentArgs>();
}

} // namespace

void registerTillPages(navigation::PageBuilders& pages)
{
    const auto till = [](const navigation::PageContext& c) { return new PosNewScreen(c.container, c.router); };
    pages.add(QStringLiteral("/pos"), till);
    pages.add(QStringLiteral("/pos-new"), till);
    pages.add(QStringLiteral("/pos/tip"), [](const navigation::PageContext& c) -> QWidget* {
        if (std::optional<PosPaymentArgs> args = handOffOf(c.arguments))
            return new TipSelectionScreen(c.container, c.router, std::move(*args));
        return new SaleHandOffPage(QStringLiteral("Add a tip"), std::nullopt, c.router);
    });
    pages.add(QStringLiteral("/pos/payment"), [](const navigation::PageContext& c) {
        return new SaleHandOffPage(QStringLiteral("Payment"), handOffOf(c.arguments), c.router);
    });
    pages.add(QStringLiteral("/pos/receipt"), buildReceiptPage);
}

} // namespace ravelin::pos
