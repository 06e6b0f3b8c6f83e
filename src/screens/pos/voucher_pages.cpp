/*
 * Maps the "/voucher" path to a builder that makes a new VoucherScreen, ignoring the page context.
 */
#include "screens/pos/voucher_pages.h"

#include "navigation/page_builders.h"
#include "screens/pos/voucher_screen.h"

namespace ravelin::pos {

void registerVoucherPages(navigation::PageBuilders& pages)
{
    pages.add(QStringLiteral("/voucher"), [](const navigation::PageContext&) { return new VoucherScreen; });
}

} // namespace ravelin::pos
