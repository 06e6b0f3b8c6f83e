#pragma once

#include <QString>

class QListView;
class QWidget;

namespace ravelin::purchasing {

// A list of rows a delegate draws: no frame, selection or focus, scrolled by the pixel,
// laid out in batches and to its width.
QListView* rowListView(const QString& objectName, QWidget* parent);

} // namespace ravelin::purchasing
