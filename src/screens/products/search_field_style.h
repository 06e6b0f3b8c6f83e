#pragma once

#include "design/widgets/forwarding_style.h"

namespace ravelin::lookup {

// The search field's style: the application's style, except that the field's framed
// panel is drawn once per size, state and palette and then copied. A keystroke repaints
// the field, and stroking its wide rounded frame with antialiasing costs as much as
// searching the catalogue.
class SearchFieldStyle final : public design::ForwardingStyle {
    Q_OBJECT
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

} // namespace ravelin::lookup
