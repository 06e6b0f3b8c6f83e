#include "screens/suppliers/catalogue_filter_chip.h"

namespace ravelin::suppliers {

CatalogueFilterChip::CatalogueFilterChip(const QString& label, QWidget* parent) : QPushButton(label, parent)
{
    setObjectName(QStringLiteral("catalogueFilterChip"));
    setAutoDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    QFont small = font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    small.setWeight(QFont::Medium);
    setFont(small);
    restyle();
}

void CatalogueFilterChip::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    restyle();
}

void CatalogueFilterChip::restyle()
{
    const QPalette& colours = palette();
    const QString shape = QStringLiteral("padding: 2px 10px; border-radius: 11px; ");
    if (selected_) {
        setStyleSheet(QStringLiteral("QPushButton { %1background: %2; color: %3; border: 1px solid %2; }")
                .arg(shape, colours.color(QPalette::Highlight).name(), colours.color(QPalette::HighlightedText).name()));
    } else {
        QColor outline = colours.color(QPalette::Text);
        outline.setAlphaF(0.4);
        setStyleSheet(QStringLiteral("QPushButton { %1background: transparent; color: %2; border: 1px solid %3; }")
                .arg(shape, colours.color(QPalette::Text).name(), outline.name(QColor::HexArgb)));
    }
}

} // namespace ravelin::suppliers
