/*
 * Makes the plain and muted labels of settings blocks and picks status colours to suit a light or
 * dark window.
 */
#include "screens/settings/section_widgets.h"

namespace ravelin::settings {

QLabel* plainLabel(const QString& text, QWidget* parent, qreal scale)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (scale != 1.0) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        label->setFont(font);
    }
    return label;
}

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent, 0.85);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QColor toneColour(const QPalette& palette, StatusTone tone)
{
    // A window lightness below 128, on a scale of 0 to 255, counts as dark: #202020 has 32, so the
    // flag is true.
    return statusBase(StatusTheme{palette.color(QPalette::Window).lightness() < 128}, tone);
}

} // namespace ravelin::settings
