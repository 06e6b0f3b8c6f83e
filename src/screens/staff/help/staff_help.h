#pragma once

#include "widgets/help_dialog.h"

#include <QList>

class QWidget;

namespace ravelin::staff {

// The help of the staff screens: what each shows and the rules behind its figures.
QList<HelpSection> staffHoursHelp();
QList<HelpSection> staffHolidayHelp();
QList<HelpSection> staffRosterHelp();

// Each opens its help over the context without waiting, titled "Staff Hours", "Staff
// Holiday" and "Staff Roster".
void showStaffHoursHelp(QWidget* context);
void showStaffHolidayHelp(QWidget* context);
void showStaffRosterHelp(QWidget* context);

} // namespace ravelin::staff
