#pragma once

class QWidget;

namespace ravelin::sales {

// The dashboard's help: its tiles, customising, refreshing and the catalogue's age.
void showDashboardHelp(QWidget* context);

} // namespace ravelin::sales
