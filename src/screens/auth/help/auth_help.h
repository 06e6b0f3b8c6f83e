/*
 * Openers of the help dialogs for the sign-in and user pages.
 */
#pragma once

class QWidget;

namespace ravelin::auth {

void showLoginHelp(QWidget* context);
void showRegisterHelp(QWidget* context);
void showSetupHelp(QWidget* context);
void showUserManagementHelp(QWidget* context);

} // namespace ravelin::auth
