#pragma once

#include "state/provider.h"
#include "utils/suppliers/restock_offers.h"

namespace ravelin {

// Every shop variant's supplier offers, from the active catalogue rows mapped to a shop
// product and not marked as not stocked, the cached catalogue and the supplier names;
// worked out again when one of them changes, once for every reader.
extern const state::Provider<RestockOffers> restockOffersProvider;

} // namespace ravelin
