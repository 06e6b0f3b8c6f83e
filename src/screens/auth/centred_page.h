#pragma once

class QVBoxLayout;
class QWidget;

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::auth {

// Lays the page out as its header over a scrollable column, centred and at most
// maxWidth wide; gives the column to fill.
QVBoxLayout* buildCentredPage(QWidget* page, ui::PageHeader* header, int maxWidth);

} // namespace ravelin::auth
