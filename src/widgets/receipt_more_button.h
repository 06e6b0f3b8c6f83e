#pragma once

#include <functional>

class QColor;
class QToolButton;
class QWidget;

namespace ravelin::ui {

// The "More" button beside a receipt's print and e-mail actions; its menu sends the receipt
// to a different address or shares it to attach by hand.
QToolButton* receiptMoreButton(QWidget* parent, const QColor& ink, std::function<void()> sendElsewhere,
    std::function<void()> share);

} // namespace ravelin::ui
