#pragma once

#include "app/ravelin_app.h"
#include "screens/auth/auth_test_helpers.h"
#include "screens/auth/user_edit_sheet.h"
#include "support/wait.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace ravelin::test {

// Steps of the walks through the sign-in screens that more than one test takes.

inline bool reaches(app::RavelinApp& root, const QString& location, int timeoutMs = 10000)
{
    return processUntil([&] { return root.router().location() == location; }, timeoutMs);
}

// From the sign-in page to the organisation setup page, registering a new account.
inline void registerThroughScreens(app::RavelinApp& root, const QString& email, const QString& password)
{
    ASSERT_TRUE(reaches(root, "/login"));
    button(root.currentPage(), "Don't have an account? Register")->click();
    ASSERT_TRUE(reaches(root, "/register"));
    type(field(root.currentPage(), "Your name"), "Someone");
    type(field(root.currentPage(), "Email"), email);
    type(field(root.currentPage(), "Password"), password);
    type(field(root.currentPage(), "Confirm password"), password);
    button(root.currentPage(), "Create Account")->click();
    ASSERT_TRUE(reaches(root, "/setup"));
}

// Sends the organisation's form of the set-up page when no online store answers (a shop
// offline): the try of the token fails, and "Create anyway" creates the organisation.
inline void createOrganisationOffline(app::RavelinApp& root)
{
    QWidget* setup = root.currentPage();
    button(setup, "Create Organisation")->click();
    QAbstractButton* anyway = nullptr;
    ASSERT_TRUE(processUntil([&] { return (anyway = button(setup, "Create anyway")) && anyway->isVisible(); }, 30000))
        << "the try of the token did not fail";
    anyway->click();
}

// Fills the open user sheet with a user of the role and PIN, and adds it.
inline void addUserOnSheet(const QString& name, const QString& role, const QString& pin)
{
    auto* sheet = openDialog<auth::UserEditSheet>();
    ASSERT_NE(sheet, nullptr);
    type(sheet->nameField(), name);
    sheet->roleBox()->setCurrentIndex(sheet->roleBox()->findText(role));
    emit sheet->roleBox()->activated(sheet->roleBox()->currentIndex());
    type(sheet->pinField(), pin);
    type(sheet->confirmField(), pin);
    button(sheet, "Add user")->click();
}

} // namespace ravelin::test
