#pragma once

class QLabel;
class QString;
class QWidget;

namespace ravelin::ui {

// A row of a Material icon, in the label's text colour and at its line's height, and
// then the label: where a line's meaning starts with a picture, drawn from the bundled
// icon font so that it shows on every machine. The label is moved into the row.
QWidget* iconBeside(const QString& iconName, QLabel* label, QWidget* parent);

} // namespace ravelin::ui
