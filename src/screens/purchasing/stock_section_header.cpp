#include "screens/purchasing/stock_section_header.h"

#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ravelin::purchasing {

StockSectionHeader::StockSectionHeader(const QString& title, QWidget* trailing, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stockSectionHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 2);
    title_ = ui::boldPlainLabel(title, this);
    QFont font = title_->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    title_->setFont(font);
    QPalette primary = title_->palette();
    primary.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    title_->setPalette(primary);
    row->addWidget(title_, 1);
    trailing->setParent(this);
    row->addWidget(trailing);
}

} // namespace ravelin::purchasing
