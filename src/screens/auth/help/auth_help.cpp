/*
 * Holds the wording of the help dialogs for sign-in, registration, organisation setup and user
 * management. Each function passes showHelpDialog the calling widget, a title and a list of
 * heading and text pairs; nothing is read from the app, so the same words appear whatever its
 * state. Some of those words repeat limits and button names from the screens, which means a change
 * there has to be carried over by hand.
 */
#include "screens/auth/help/auth_help.h"

#include "widgets/help_dialog.h"

namespace ravelin::auth {

// Opened by the help button in LoginScreen's header, whose title is repeated here. The text names
// "Register", which has to match the link under the sign-in button. Adjacent literals are joined
// with nothing between them, so a piece that breaks off within a paragraph carries its own
// trailing space.
void showLoginHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Sign In"),
        {
            {QStringLiteral("Signing In"),
                QStringLiteral("Enter your email address and password to sign in. If you do not yet have an account, "
                               "tap \"Register\" to create one. On a browser or Android tablet, your device can offer "
                               "to save your email and password and fill them in next time. (On the Windows till "
                               "there is no OS save prompt.)")},
            {QStringLiteral("Forgot Password"),
                QStringLiteral("Contact your administrator — passwords are reset via the Firebase console.")},
            {QStringLiteral("Accounts"),
                QStringLiteral("User accounts are created by registering in the app. Your administrator can revoke "
                               "access if required.")},
        });
}

// The 6 characters named here are the minimum that RegisterScreen::validate enforces through
// kMinPasswordLength: a password of 5 is refused, one of 6 goes through. The number is plain text
// and does not follow the constant. Characters such as the arrows are written straight into the
// literals, so the source has to be read as UTF-8.
void showRegisterHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Create Account"),
        {
            {QStringLiteral("Creating an Account"),
                QStringLiteral("Enter your name, email address, and a password of at least 6 characters. After "
                               "registering you will set up your organisation on the next screen.")},
            {QStringLiteral("Joining an Organisation"),
                QStringLiteral("If your company already uses this app, choose \"Join existing organisation\" on the "
                               "next screen and enter the invite code shown in your admin's Settings → Organisation "
                               "screen.")},
        });
}

// Covers both ways through setup, creating and joining, in one dialog, so it does not depend on
// which one the user has chosen. The length of the invite code, the menu paths and the token's
// access rights are statements to the reader: nothing here checks them, and they do not follow a
// change made elsewhere.
void showSetupHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Organisation Setup"),
        {
            {QStringLiteral("Create Organisation"),
                QStringLiteral("Enter your Shopify store URL and Admin API access token. These credentials are stored "
                               "in Firestore so other devices can be configured automatically when staff sign in. "
                               "Other users can join with the invite code shown in Settings → Organisation.")},
            {QStringLiteral("Join Organisation"),
                QStringLiteral("Ask your company admin for the 6-character invite code (shown in Settings → "
                               "Organisation). Entering it will automatically configure this device with your "
                               "company's Shopify credentials.")},
            {QStringLiteral("Shopify Admin API Token"),
                QStringLiteral("Generate a token in Shopify Admin → Settings → Apps and sales channels → Develop "
                               "apps. The token needs read and write access to products, inventory, orders, and "
                               "draft orders.")},
        });
}

// The range of 4–6 digits is the one PinDialog applies: kMinPinLength refuses 3 digits, and the
// field's maximum length stops a seventh. The built-in roles are written out by number and name
// rather than read from role data, so adding or renaming one means editing this text.
void showUserManagementHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Users & Roles"),
        {
            {QStringLiteral("Overview"),
                QStringLiteral("Create named in-app users identified by a 4–6 digit PIN. Each user is assigned a "
                               "role that controls which screens they can access. Users are stored in Firestore and "
                               "are shared across all devices signed in to this store.")},
            {QStringLiteral("Users"),
                QStringLiteral("Each user has a name, a role, and a PIN. Inactive users are hidden from the sign-in "
                               "screen but their data is preserved. The sign-in screen appears after Firebase "
                               "Authentication whenever at least one in-app user exists.")},
            {QStringLiteral("Roles"),
                QStringLiteral("Roles group permissions. Tick the screens a role can access using the checkboxes in "
                               "the role editor. Use the group header checkbox to select or deselect all screens in "
                               "a section at once.")},
            {QStringLiteral("System roles"),
                QStringLiteral("The six built-in roles (Admin, Shop Assistant, Accounts, Stock Manager, Bar, Payroll) "
                               "are created automatically with sensible defaults. Their names cannot be changed and "
                               "they cannot be deleted, but their permissions can be adjusted.")},
            {QStringLiteral("Admin role"),
                QStringLiteral("There must always be at least one active Admin user. The app prevents deleting or "
                               "deactivating the last Admin to avoid being locked out. Use the Admin override on the "
                               "sign-in screen (Firebase password) if you need emergency access.")},
            {QStringLiteral("Changing a PIN"),
                QStringLiteral("Open a user from the Users tab and tap \"Change PIN\". Enter the new PIN twice to "
                               "confirm. The old PIN stops working immediately.")},
            {QStringLiteral("Custom roles"),
                QStringLiteral("Tap + on the Roles tab to create a custom role. Give it a name and tick the screens it "
                               "should access. Assign users to it from the Users tab. Custom roles can be deleted only "
                               "when no users are assigned to them.")},
        });
}

} // namespace ravelin::auth
