/*
 * Small helpers for the bar's dialogs, covering captioned fields, emptying a layout and ordering
 * products.
 */
#include "screens/bar/bar_form_parts.h"

#include "widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::bar {

QWidget* labelled(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui::plainLabel(caption, box));
    // The layout makes the field a child of the box, whatever its parent was before.
    column->addWidget(field);
    field->setAccessibleName(caption);
    return box;
}

void clearRows(QLayout* rows)
{
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt gives up ownership of the item, which is separate from its widget, so both need
        // deleting.
        delete item;
    }
}

Catalogue sortedByTitle(Catalogue products)
{
    std::stable_sort(products.begin(), products.end(),
        [](const ProductRecord& a, const ProductRecord& b) { return a->title < b->title; });
    return products;
}

} // namespace ravelin::bar
