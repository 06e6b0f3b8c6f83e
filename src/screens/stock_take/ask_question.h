#pragma once

#include <QString>

class QDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ravelin::stock_take {

// A question, to be opened with ui::awaitDialog, with a text button "Cancel" and a filled button for yes. Dismissing it
// answers no.
// Ends the dialog's column with a row of a text button "Cancel" (rejects) and a filled,
// default button of the text given, which it returns for the caller to connect.
QPushButton* addCancelAndConfirm(QDialog* dialog, QVBoxLayout* column, const QString& confirmText);

QDialog* questionDialog(QWidget* parent, const QString& title, const QString& text, const QString& yes);

} // namespace ravelin::stock_take
