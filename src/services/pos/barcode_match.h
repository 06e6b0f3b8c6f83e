#pragma once

#include "models/pos/variant_choice.h"

namespace ravelin {

// The variants a scanned or typed code stands for, in catalogue order: those whose
// barcode or SKU, lower-cased, equals the code trimmed and lower-cased. Stored codes
// are compared whole and as stored (not trimmed, no leading zero added or taken off);
// an absent one never matches, and an empty code matches nothing. A variant is listed
// once, also when the list holds its product twice.
VariantChoices matchBarcode(const QString& code, const Catalogue& products);

} // namespace ravelin
