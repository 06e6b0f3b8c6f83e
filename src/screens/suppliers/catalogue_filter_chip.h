#pragma once

#include <QPushButton>

namespace ravelin::suppliers {

// A small rounded filter chip of the catalogue tab: filled with the theme's primary
// colour, its label in the matching contrast colour, while selected; only a faint
// outline otherwise. A press is its tap action (`clicked`).
class CatalogueFilterChip : public QPushButton {
    Q_OBJECT
public:
    explicit CatalogueFilterChip(const QString& label, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

private:
    void restyle();

    bool selected_ = false;
};

} // namespace ravelin::suppliers
