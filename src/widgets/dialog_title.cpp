/*
 * Builds a heading label whose font is derived from the label's own, so it scales with the font in
 * use.
 */
#include "widgets/dialog_title.h"

#include <QLabel>

namespace ravelin::ui {

QLabel* dialogTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("dialogTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(true);
    // A 10 point font becomes 13 points.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

} // namespace ravelin::ui
