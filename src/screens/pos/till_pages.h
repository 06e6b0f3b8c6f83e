#pragma once

namespace ravelin::navigation {
class PageBuilders;
}

namespace ravelin::pos {

// Adds the builders of the till ("/pos", "/pos-new") and of the pages its checkout
// opens ("/pos/tip", "/pos/payment") and of the receipt ("/pos/receipt").
void registerTillPages(navigation::PageBuilders& pages);

} // namespace ravelin::pos
