#pragma once

#include <QString>

class QWidget;

namespace ravelin::navigation {
class Router;
}

namespace ravelin::pos {

// What a sale page (tip, payment, receipt) shows when its route was opened without the
// sale's record, as a typed route or a redirect run again does: its title, the text
// saying so, and "Back to till". Nothing is charged or changed.
QWidget* missingSalePage(const QString& title, const QString& text, navigation::Router& router);

} // namespace ravelin::pos
