#pragma once

#include "models/online_store/catalogue.h"

class QString;
class QLayout;
class QWidget;

// The small pieces the bar's dialogs are made of.
namespace ravelin::bar {

// The field under its caption, the caption also its accessible name.
QWidget* labelled(const QString& caption, QWidget* field, QWidget* parent);
// Takes every row out of the layout and deletes it once the event loop turns: a row may
// hold the button whose click led here. Each leaves the widget tree at once, so nothing
// finds it meanwhile.
void clearRows(QLayout* rows);
// The products by title, in plain character-code order (capitals first), ties as given.
Catalogue sortedByTitle(Catalogue products);

} // namespace ravelin::bar
