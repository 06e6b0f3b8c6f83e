#pragma once

class QLabel;
class QString;
class QWidget;

namespace ravelin::ui {

// A label that shows its text as plain text, never as markup, wrapping at the width.
QLabel* plainLabel(const QString& text, QWidget* parent);
// The same in the bold of its font, for a heading.
QLabel* boldPlainLabel(const QString& text, QWidget* parent);
// A tooltip that shows the text as it is: a tooltip takes a text that looks like markup
// as markup, so outside text ("<b>Ann</b>", a customer's address) is escaped for it.
QString plainToolTip(const QString& text);

} // namespace ravelin::ui
