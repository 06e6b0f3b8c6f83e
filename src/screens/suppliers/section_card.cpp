#include "screens/suppliers/section_card.h"

#include "design/widgets/material_icon.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ravelin::suppliers {

SectionCard::SectionCard(const QString& title, const QString& icon, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("sectionCard"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    head_ = new QHBoxLayout;
    auto* mark = new QLabel(this);
    mark->setPixmap(ui::materialIcon(icon, palette().color(QPalette::Highlight), 18).pixmap(18, 18));
    head_->addWidget(mark);
    title_ = ui::boldPlainLabel(title, this);
    head_->addWidget(title_, 1);
    column->addLayout(head_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    body_ = new QVBoxLayout;
    column->addLayout(body_);
}

QString SectionCard::title() const { return title_->text(); }

void SectionCard::setTitle(const QString& title) { title_->setText(title); }

void SectionCard::addChild(QWidget* child) { body_->addWidget(child); }

void SectionCard::addChildLayout(QLayout* layout) { body_->addLayout(layout); }

void SectionCard::addAction(QWidget* action) { head_->addWidget(action); }

} // namespace ravelin::suppliers
