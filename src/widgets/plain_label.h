#pragma once

class QLabel;
class QString;
class QWidget;

namespace ravelin::ui {

// A label that shows its text as plain text, never as markup, wrapping at the width.
QLabel* plainLabel(const QString& text, QWidget* parent);
// The same in the bold of its font, for a heading.
QLabel* boldPlainLabel(const QString& text, QWidget* parent);

} // namespace ravelin::ui
