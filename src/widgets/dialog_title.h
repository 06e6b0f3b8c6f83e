#pragma once

class QLabel;
class QString;
class QWidget;

namespace ravelin::ui {

// A dialog's or sheet's title shown inside it (bold, larger, wrapping, plain text):
// without a window manager there is no title bar to show it.
QLabel* dialogTitle(const QString& text, QWidget* parent);

} // namespace ravelin::ui
