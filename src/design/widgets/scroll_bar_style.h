#pragma once

#include "design/widgets/forwarding_style.h"

class QAbstractScrollArea;

namespace ravelin::design {

// The application's style, except that a scroll bar is drawn once per size, position,
// state and palette and then copied. Its gradients are filled in bands handed to the
// painting threads, so a scroll bar painted afresh costs a millisecond or more, and
// more still while other threads keep the cores busy.
class ScrollBarStyle final : public ForwardingStyle {
    Q_OBJECT
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

// Has both scroll bars of the area drawn by a ScrollBarStyle that the area owns.
void copyScrollBarPaint(QAbstractScrollArea& area);

} // namespace ravelin::design
