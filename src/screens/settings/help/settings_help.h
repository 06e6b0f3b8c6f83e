#pragma once

#include "widgets/help_dialog.h"

#include <QList>
#include <QString>

class QWidget;

namespace ravelin::settings {

// The help of the settings screen, in the order shown; the support address ends the
// section on reporting a problem when the deployment has one.
QList<HelpSection> settingsHelpSections(const QString& supportAddress);
void showSettingsHelp(QWidget* context, const QString& supportAddress);

} // namespace ravelin::settings
