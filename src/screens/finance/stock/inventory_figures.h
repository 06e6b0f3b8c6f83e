#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace ravelin::finance_stock {

inline const QColor kRetailColour{0x2E, 0x7D, 0x32};
inline const QColor kCostColour{0xEF, 0x6C, 0x00};

// A bold figure over its small label, the figure in the colour when one is given, and a
// smaller note after the label when one is given.
QWidget* figureTile(
    const QString& value, const QString& label, const QColor& colour, QWidget* parent, const QString& note = {});
// Small text in the muted colour.
QLabel* mutedLabel(const QString& text, QWidget* parent);

} // namespace ravelin::finance_stock
