#pragma once

#include <QString>

class QWidget;

namespace ravelin::ui {

// The page shown while the sign-in state is still being read: a turning bar.
QWidget* loadingPage();

// The page shown for a route that nothing builds yet: its title, centred.
QWidget* placeholderPage(const QString& title);

} // namespace ravelin::ui
