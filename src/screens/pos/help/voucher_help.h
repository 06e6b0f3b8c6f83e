/*
 * Offers the voucher help as sections or as a dialog.
 */
#pragma once

#include "widgets/help_dialog.h"

namespace ravelin::pos {

QList<HelpSection> voucherHelpSections();
void showVoucherHelp(QWidget* context);

} // namespace ravelin::pos
