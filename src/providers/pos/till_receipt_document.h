#pragma once

#include "models/pos/pos_live_models.h"
#include "utils/pos/till_documents.h"

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// A paid sale's receipt document: the shop's name, address and VAT number as this till
// holds them now, the time now, and the sale's figures as its receipt block gives them
// (PosLiveReceipt::of the paid sale, or the block of the display's document).
PosReceipt tillReceiptDocument(state::ProviderContainer& container, const PosLiveReceipt& paid);

} // namespace ravelin
