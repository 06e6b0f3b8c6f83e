#pragma once

#include "models/online_store/catalogue.h"

namespace bench {

// A catalogue shaped like the shop's: one to three bottle sizes (two on average), three
// locations ("Shop", "Brindle's Bar", "Warehouse"), the shop's metafields and a
// description of a few paragraphs. The same count gives the same catalogue.
ravelin::Catalogue syntheticCatalogue(int count);

// The same catalogue with the cost of every third variant taken away, as a shop whose
// costs are partly recorded.
ravelin::Catalogue partlyCostedCatalogue(int count);

// The location id the catalogue gives a location by its name.
QString syntheticLocationId(const char* name);

} // namespace bench
