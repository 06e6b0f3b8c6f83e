/*
 * Builds a column with equal stretches above and below the parts, which keeps them in the middle
 * of the page.
 */
#include "widgets/centred_column.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::ui {

QWidget* centredColumn(const QList<QWidget*>& parts, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    for (QWidget* part : parts) {
        part->setParent(page);
        if (auto* label = qobject_cast<QLabel*>(part); label && label->pixmap().isNull()) {
            // Replaces the horizontal alignment only; the label's own vertical bits are kept.
            label->setAlignment(Qt::AlignHCenter | (label->alignment() & Qt::AlignVertical_Mask));
            column->addWidget(label);
        } else {
            column->addWidget(part, 0, Qt::AlignHCenter);
        }
    }
    column->addStretch(1);
    return page;
}

} // namespace ravelin::ui
