#include "screens/suppliers/removable_chip.h"

#include "design/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ravelin::suppliers {

RemovableChip::RemovableChip(const QString& text, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 2, 2);
    row->setSpacing(2);
    label_ = new QLabel(text, this);
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(label_);
    remove_ = new QToolButton(this);
    remove_->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText), 14));
    remove_->setAutoRaise(true);
    remove_->setToolTip(QStringLiteral("Remove"));
    remove_->setAccessibleName(QStringLiteral("Remove ") + text);
    row->addWidget(remove_);
    connect(remove_, &QToolButton::clicked, this, &RemovableChip::removeClicked);
}

QString RemovableChip::text() const { return label_->text(); }

} // namespace ravelin::suppliers
