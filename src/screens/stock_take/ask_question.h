#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace ravelin::stock_take {

// A question, to be opened with ui::awaitDialog, with a text button "Cancel" and a filled button for yes. Dismissing it
// answers no.
QDialog* questionDialog(QWidget* parent, const QString& title, const QString& text, const QString& yes);

} // namespace ravelin::stock_take
