#pragma once

namespace ravelin::navigation {
class PageBuilders;
}

namespace ravelin::pos {

// "/voucher": the vouchers screen.
void registerVoucherPages(navigation::PageBuilders& pages);

} // namespace ravelin::pos
