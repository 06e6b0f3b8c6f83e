#pragma once

#include "models/pos/variant_choice.h"

#include <QString>

class QWidget;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

// Adds one variant to the till's cart: its product's title and image, its own id and
// title, its price in pounds (0 when it does not parse), sold from the location
// `sourceLocationForLine` gives with the shop and bar locations as stored now (also
// while a reload of the settings has put their holders back to the default).
void addTillVariant(state::ProviderContainer& container, const VariantChoice& choice);

// A code typed at the till or sent by a keyboard-wedge scanner, looked up in the
// products: one match is added, several are offered in "Select variant" (the pick is
// added), none shows "No product found for barcode: " and the code for a moment and
// adds nothing.
void handleTillBarcode(
    state::ProviderContainer& container, const QString& code, const Catalogue& products, QWidget* parent);

} // namespace ravelin::pos
