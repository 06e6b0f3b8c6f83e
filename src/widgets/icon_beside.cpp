#include "widgets/icon_beside.h"

#include "design/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ravelin::ui {

QWidget* iconBeside(const QString& iconName, QLabel* label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(row);
    icon->setObjectName(QStringLiteral("leadingIcon"));
    const int side = label->fontMetrics().height();
    icon->setPixmap(materialPixmap(iconName, side, label->palette().color(QPalette::WindowText), label->devicePixelRatioF()));
    icon->setFixedSize(side, side);
    label->setParent(row);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(label, 1);
    return row;
}

} // namespace ravelin::ui
