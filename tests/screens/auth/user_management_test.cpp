/*
 * Works through the user and role administration: the cards on the screen, the sheets that add,
 * edit and delete users and roles, and the rules that guard them. The fixture signs in, shows the
 * screen and waits for the six system roles. Tests then open a sheet, act on its widgets and
 * compare the lists read back from the providers. Saving and deleting finish later on the event
 * loop, so results are waited for, and QPointers show when a sheet is gone.
 */
#include "auth_test_helpers.h"

#include "models/accounts/app_permission.h"
#include "platform/auth/pin_hash.h"
#include "providers/accounts/accounts_repositories.h"
#include "providers/accounts/staff_providers.h"
#include "repositories/accounts/firestore_app_user_repository.h"
#include "screens/auth/role_edit_sheet.h"
#include "screens/auth/user_edit_sheet.h"
#include "screens/auth/user_management_screen.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QComboBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;

namespace {

// System roles have ids derived from their names, so tests can refer to them before the roles have
// loaded.
QString adminId() { return AppRole::systemRoleId("Admin"); }
QString barId() { return AppRole::systemRoleId("Bar"); }

class UserManagement : public test::SignedInStore {
protected:
    // Overrides must be in place before signing in and before the screen takes the container, so
    // start runs between the base set-up and both. Calling the virtual overrides here, not in a
    // constructor, reaches the derived fixture's version.
    void SetUp() override
    {
        SignedInStore::SetUp();
        if (std::vector<state::ProviderOverride> extra = overrides(); !extra.empty())
            start(std::move(extra));
        signIn();
        screen = new auth::UserManagementScreen(*container);
        window.setCentralWidget(screen);
        window.show();
        ASSERT_TRUE(processUntil([&] { return roles().size() == 6; }));
    }
    virtual std::vector<state::ProviderOverride> overrides() { return {}; }
    QList<AppUser> users() { return container->read(appUsersProvider).valueOr({}); }
    QList<AppRole> roles() { return container->read(appRolesProvider).valueOr({}); }
    std::optional<AppUser> userNamed(const QString& name)
    {
        for (const AppUser& u : users())
            if (u.name == name)
                return u;
        return std::nullopt;
    }
    // An unknown id gives a default AppRole, so a missing role and a role without permissions look
    // the same to a caller that reads only the permissions.
    AppRole role(const QString& id)
    {
        for (const AppRole& r : roles())
            if (r.id == id)
                return r;
        return {};
    }
    // The id doubles as the name, which lets userNamed find the user by the id given here. The
    // wait needs the list to grow, so the id must be new.
    void addUser(const QString& id, const QString& roleId, bool active = true)
    {
        const qsizetype before = users().size();
        await(container->notifier(appUsersProvider).save(AppUser{.id = id, .name = id,
            .pinHash = platform::PinHash::legacyDigest("1357"), .roleId = roleId, .isActive = active, .lastUpdated = now}));
        ASSERT_TRUE(processUntil([&] { return users().size() > before; }));
    }
    auth::UserEditSheet* userSheet(std::optional<AppUser> user)
    {
        screen->openUserSheet(std::move(user));
        return test::openDialog<auth::UserEditSheet>();
    }
    auth::RoleEditSheet* roleSheet(std::optional<AppRole> role)
    {
        screen->openRoleSheet(std::move(role));
        return test::openDialog<auth::RoleEditSheet>();
    }
    // True only when both ways out, the active switch and deletion, are disabled and both explain
    // themselves with a note. isHidden is used because it tells whether the note itself was
    // hidden, whatever the state of its parents.
    static bool blocked(auth::UserEditSheet* sheet)
    {
        return !sheet->activeSwitch()->isEnabled() && !sheet->activeNote()->isHidden()
            && !sheet->deleteButton()->isEnabled() && !sheet->deleteNote()->isHidden();
    }
    // The fatal check returns only from this helper; a caller then notices through its own wait
    // that nothing was deleted.
    void confirmDeletion()
    {
        QMessageBox* box = test::openDialog<QMessageBox>();
        ASSERT_NE(box, nullptr);
        test::button(box, "Delete")->click();
    }

    QMainWindow window;
    auth::UserManagementScreen* screen = nullptr;
};

TEST_F(UserManagement, AddingAUserStoresTheNameTrimmedTheRoleAndASaltedPin)
{
    EXPECT_EQ(screen->findChild<QLabel*>("noUsers")->text(), "No users yet — tap + to add the first user.");
    screen->findChild<QAbstractButton*>("addUserButton")->click();
    QPointer<auth::UserEditSheet> sheet = test::openDialog<auth::UserEditSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), "Add user");
    EXPECT_TRUE(sheet->deleteButton()->isHidden());
    EXPECT_TRUE(sheet->changePinButton()->isHidden());

    // The store's first user is an Admin: the picker offers that role alone, and says why.
    EXPECT_EQ(sheet->roleBox()->count(), 1);
    EXPECT_EQ(sheet->roleBox()->currentText(), "Admin");
    EXPECT_FALSE(sheet->roleBox()->isEnabled());
    EXPECT_FALSE(sheet->roleNote()->isHidden());
    EXPECT_EQ(sheet->roleNote()->text(), auth::UserEditSheet::kAdminFirstNote);

    sheet->saveButton()->click();
    EXPECT_EQ(sheet->nameField()->error(), "Required");
    EXPECT_TRUE(sheet->roleError()->isHidden());

    test::type(sheet->nameField(), "  Ann Lee ");
    EXPECT_EQ(sheet->nameField()->error(), "") << "filling the field answers its check";
    // The letter is dropped and three digits stay, one short of the least that a save accepts.
    test::type(sheet->pinField(), "12a3");
    EXPECT_EQ(sheet->pinField()->text(), "123") << "letters cannot be typed";
    sheet->saveButton()->click();
    EXPECT_EQ(test::transientMessages(sheet), QStringList{"PIN must be 4–6 digits."});
    // Typing continues after 123: 1234567 would be seven digits, and the limit keeps the first
    // six.
    test::type(sheet->pinField(), "4567");
    EXPECT_EQ(sheet->pinField()->text(), "123456") << "a seventh digit cannot be typed";
    // The last two digits are swapped, so the length is right and only the comparison can fail.
    test::type(sheet->confirmField(), "123465");
    sheet->saveButton()->click();
    EXPECT_TRUE(test::transientMessages(sheet).contains("PINs do not match."));
    sheet->confirmField()->edit()->clear();
    test::type(sheet->confirmField(), "123456");
    sheet->saveButton()->click();
    EXPECT_TRUE(sheet->saveButton()->isBusy());
    ASSERT_TRUE(processUntil([&] { return sheet.isNull(); }));
    ASSERT_TRUE(processUntil([&] { return userNamed("Ann Lee").has_value(); }));

    const AppUser ann = *userNamed("Ann Lee");
    EXPECT_EQ(ann.roleId, adminId());
    EXPECT_TRUE(ann.isActive);
    // A PIN set on the sheet is not stored as the legacy digest that addUser writes, so it is
    // checked with verifyPin and not by comparing strings.
    EXPECT_FALSE(platform::PinHash::isLegacy(ann.pinHash));
    EXPECT_TRUE(AppUser::verifyPin("123456", ann.pinHash));
    EXPECT_EQ(ann.lastUpdated, now);
    const auto cards = screen->findChildren<QPushButton*>("userCard");
    ASSERT_EQ(cards.size(), 1);
    QStringList texts;
    for (const QLabel* label : cards.first()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Ann Lee"));
    EXPECT_TRUE(texts.contains("Admin"));
    EXPECT_TRUE(texts.contains("Active"));

    // Once there is an Admin user, the next user may take any role, and must take one.
    screen->findChild<QAbstractButton*>("addUserButton")->click();
    QPointer<auth::UserEditSheet> next = test::openDialog<auth::UserEditSheet>();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->roleBox()->count(), 6);
    EXPECT_TRUE(next->roleBox()->isEnabled());
    EXPECT_TRUE(next->roleNote()->isHidden());
    next->saveButton()->click();
    // With six roles to pick from none is preselected, so saving without a choice is refused.
    EXPECT_FALSE(next->roleError()->isHidden());
    EXPECT_EQ(next->roleError()->text(), "Select a role");
    next->reject();
}

TEST_F(UserManagement, AStoreWhoseOnlyUserPredatesTheFirstUserRuleAddsAnAdminNext)
{
    // A store with a user but no Admin is treated like an empty one: the next user has to be an
    // Admin.
    addUser("sam", barId());
    QPointer<auth::UserEditSheet> sheet = userSheet(std::nullopt);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->roleBox()->count(), 1);
    EXPECT_EQ(sheet->roleBox()->currentData().toString(), adminId());
    sheet->reject();
    ASSERT_TRUE(processUntil([&] { return sheet.isNull(); }));
    // The user already there keeps any role.
    auth::UserEditSheet* existing = userSheet(userNamed("sam"));
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->roleBox()->count(), 6);
    EXPECT_EQ(existing->roleBox()->currentData().toString(), barId());
    existing->reject();
}

// The staff users' writes go to a store whose file cannot be opened.
class UserManagementWithFailingWrites : public UserManagement {
protected:
    // Only the user repository is replaced. Roles still come from the working store, which the
    // set-up's wait for six roles relies on.
    std::vector<state::ProviderOverride> overrides() override
    {
        // A folder is made where the store file should be, so the path cannot be opened as a
        // database.
        QDir().mkpath(dir.filePath("unusable.sqlite"));
        auto broken = std::make_shared<platform::LocalDocumentStore>(dir.filePath("unusable.sqlite"));
        // The lambda's copy of the pointer keeps the store alive after this method returns.
        return {state::overrideProvider(appUserRepositoryProvider,
            std::function<std::shared_ptr<FirestoreAppUserRepository>(state::Ref&)>(
                [broken](state::Ref&) { return std::make_shared<FirestoreAppUserRepository>(broken, kStoreId); }))};
    }
};

TEST_F(UserManagementWithFailingWrites, AFailedSaveIsShownAndLeavesTheSheetOpenToTryAgain)
{
    QPointer<auth::UserEditSheet> sheet = userSheet(std::nullopt);
    ASSERT_TRUE(sheet);
    test::type(sheet->nameField(), "Ann Lee");
    // Setting the index in code does not emit activated, which Qt sends only for a choice by the
    // user, so the test emits it itself.
    sheet->roleBox()->setCurrentIndex(sheet->roleBox()->findText("Admin"));
    emit sheet->roleBox()->activated(sheet->roleBox()->currentIndex());
    test::type(sheet->pinField(), "123456");
    test::type(sheet->confirmField(), "123456");
    sheet->saveButton()->click();
    // The PIN is hashed on a worker before the write; on a loaded machine that alone can
    // take several seconds.
    ASSERT_TRUE(processUntil([&] { return sheet && !sheet->saveButton()->isBusy(); }, 30000));
    const QStringList messages = test::transientMessages(sheet);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Save failed: ")) << messages[0].toStdString();
    EXPECT_EQ(sheet->nameField()->text(), "Ann Lee");
}

TEST_F(UserManagement, EditingWithoutChangingThePinKeepsItsStoredForm)
{
    addUser("Bea", barId());
    const AppUser before = *userNamed("Bea");
    // The clock moves on by a minute so that the new stamp can be told from the one addUser wrote.
    now = now.addSecs(60);
    QPointer<auth::UserEditSheet> sheet = userSheet(before);
    EXPECT_EQ(sheet->windowTitle(), "Edit user");
    EXPECT_TRUE(sheet->pinField()->isHidden());
    // Opening the PIN fields and cancelling must count as no change.
    sheet->changePinButton()->click();
    EXPECT_FALSE(sheet->pinField()->isHidden());
    sheet->cancelPinChangeButton()->click();
    EXPECT_TRUE(sheet->pinField()->isHidden());
    sheet->nameField()->edit()->clear();
    test::type(sheet->nameField(), "Bea Cole");
    sheet->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return userNamed("Bea Cole").has_value(); }));
    const AppUser after = *userNamed("Bea Cole");
    // The old digest is carried over as it is: the sheet was given no PIN to hash.
    EXPECT_EQ(after.pinHash, before.pinHash);
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.lastUpdated, now) << "written anew";
}

TEST_F(UserManagement, TheLastActiveAdminCanBeNeitherDeactivatedNorDeleted)
{
    addUser("ann", adminId());
    addUser("cal", adminId(), false);
    addUser("bea", barId());
    // cal is blocked although already inactive: while ann is the one active Admin, the block
    // covers both holders of that role. bea has another role and is not held back.
    const struct {
        const char* user;
        bool blocked;
    } first[] = {{"ann", true}, {"cal", true}, {"bea", false}};
    for (const auto& c : first) {
        SCOPED_TRACE(c.user);
        QPointer<auth::UserEditSheet> sheet = userSheet(userNamed(c.user));
        EXPECT_EQ(blocked(sheet), c.blocked);
        EXPECT_TRUE(sheet->roleBox()->isEnabled()) << "a role change is judged at save";
        sheet->reject();
        processUntil([&] { return sheet.isNull(); });
    }
    // Saving the last active Admin with another role is refused beside the role field.
    {
        QPointer<auth::UserEditSheet> sheet = userSheet(userNamed("ann"));
        sheet->roleBox()->setCurrentIndex(sheet->roleBox()->findText("Bar"));
        emit sheet->roleBox()->activated(sheet->roleBox()->currentIndex());
        sheet->saveButton()->click();
        // The sheet has to stay open here. Testing the pointer first avoids touching a sheet that
        // closed after all; the wait then runs out and the check fails.
        ASSERT_TRUE(processUntil([&] { return sheet && !sheet->saveButton()->isBusy(); }));
        EXPECT_FALSE(sheet->roleError()->isHidden());
        EXPECT_EQ(sheet->roleError()->text(), "The store needs at least one Admin: make another user Admin first.");
        EXPECT_TRUE(test::transientMessages(sheet).isEmpty());
        // The refusal wraps: the sheet grows for it rather than squash the fields above.
        QLineEdit* name = sheet->nameField()->edit();
        // Layout settles over several events, so the heights are polled. heightForWidth gives the
        // height the wrapped text needs at the label's present width.
        EXPECT_TRUE(processUntil([&] {
            return name->height() >= name->sizeHint().height()
                && sheet->roleError()->height() >= sheet->roleError()->heightForWidth(sheet->roleError()->width());
        })) << name->height() << " " << sheet->roleError()->height();
        EXPECT_EQ(userNamed("ann")->roleId, adminId());
        sheet->reject();
        processUntil([&] { return sheet.isNull(); });
    }
    // A second active Admin user lifts both blocks, on a sheet that is already open.
    QPointer<auth::UserEditSheet> sheet = userSheet(userNamed("ann"));
    EXPECT_TRUE(blocked(sheet));
    // With dee there are two active Admins, so one of them may go. The open sheet follows the user
    // list and lifts the blocks by itself.
    addUser("dee", adminId());
    EXPECT_TRUE(processUntil([&] { return sheet->activeSwitch()->isEnabled() && sheet->deleteButton()->isEnabled(); }));
    EXPECT_TRUE(sheet->deleteNote()->isHidden());

    sheet->deleteButton()->click();
    QMessageBox* box = test::openDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Delete user?");
    EXPECT_EQ(box->text(), "Remove ann? This cannot be undone.");
    test::button(box, "Cancel")->click();
    // Nothing is expected to happen, so there is no condition to wait for; a short run of the
    // event loop gives a wrong deletion the time to show.
    processFor(50);
    EXPECT_TRUE(sheet);
    sheet->deleteButton()->click();
    confirmDeletion();
    ASSERT_TRUE(processUntil([&] { return !userNamed("ann").has_value(); }));
    EXPECT_TRUE(processUntil([&] { return sheet.isNull(); }));
}

TEST_F(UserManagement, SystemRolesKeepTheirNameAndCannotBeDeleted)
{
    QPointer<auth::RoleEditSheet> sheet = roleSheet(role(barId()));
    EXPECT_EQ(sheet->windowTitle(), "Edit role");
    EXPECT_TRUE(sheet->nameField()->edit()->isReadOnly());
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());
    EXPECT_EQ(sheet->deleteNote()->text(), "System roles cannot be deleted.");

    // Take "voucher" away; the group box follows its keys.
    EXPECT_FALSE(sheet->groupBox("Staff")->isChecked());
    sheet->keyBox("voucher")->click();
    // Ticking the group adds the keys that are missing; unticking one key then leaves the group
    // incomplete and its box unticked.
    sheet->groupBox("Staff")->click();
    EXPECT_TRUE(sheet->groupBox("Staff")->isChecked());
    sheet->keyBox("staffRoster")->click();
    EXPECT_FALSE(sheet->groupBox("Staff")->isChecked());
    sheet->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return sheet.isNull(); }));
    ASSERT_TRUE(processUntil([&] { return !role(barId()).permissions.contains("voucher"); }));
    const AppRole bar = role(barId());
    EXPECT_EQ(bar.name, "Bar");
    EXPECT_TRUE(bar.isSystem);
    // A saved system role carries the version of the defaults; the custom role in the next test
    // has none.
    EXPECT_EQ(bar.defaultsVersion, AppPermission::kDefaultsVersion);
    EXPECT_EQ(bar.permissions.mid(bar.permissions.size() - 3),
        (QStringList{"staffHours", "staffHoliday", "staffHoursAll"})) << "ticked keys go at the end";
}

TEST_F(UserManagement, CustomRolesAreAddedAndDeletedOnlyWhenNobodyHoldsThem)
{
    QPointer<auth::RoleEditSheet> sheet = roleSheet(std::nullopt);
    EXPECT_EQ(sheet->windowTitle(), "Add role");
    sheet->saveButton()->click();
    EXPECT_EQ(sheet->nameField()->error(), "Required");
    test::type(sheet->nameField(), " Cellar ");
    // The group ticks six keys and barcode is taken back, which leaves the five compared below and
    // counted on the card.
    sheet->groupBox("Stock")->click();
    sheet->keyBox("barcode")->click();
    sheet->saveButton()->click();
    ASSERT_TRUE(processUntil([&] { return roles().size() == 7; }));
    AppRole cellar;
    for (const AppRole& r : roles())
        if (r.name == "Cellar")
            cellar = r;
    EXPECT_FALSE(cellar.isSystem);
    EXPECT_EQ(cellar.permissions, (QStringList{"inventory", "restock", "stockTake", "pricing", "maxRestock"}));
    EXPECT_FALSE(cellar.defaultsVersion.has_value());
    // Each card counts its keys, "permission" for exactly one.
    await(container->notifier(appRolesProvider).save(AppRole{.id = "r-door", .name = "Door", .permissions = {"pos"}}));
    // Looks the cards up anew on each call, as they may be rebuilt when the roles change, and
    // picks them by their recordId property.
    const auto cardTexts = [&](const QString& id) {
        QStringList texts;
        for (const QPushButton* card : screen->findChildren<QPushButton*>("roleCard"))
            if (card->property("recordId") == id)
                for (const QLabel* label : card->findChildren<QLabel*>())
                    texts.append(label->text());
        return texts;
    };
    EXPECT_TRUE(processUntil([&] { return cardTexts("r-door").contains("1 permission"); }))
        << cardTexts("r-door").join(u'|').toStdString();
    EXPECT_TRUE(cardTexts(cellar.id).contains("5 permissions")) << cardTexts(cellar.id).join(u'|').toStdString();
    // Taken away again so that the counts below are about Cellar alone: eight roles go back to
    // seven.
    await(container->notifier(appRolesProvider).remove("r-door"));
    ASSERT_TRUE(processUntil([&] { return roles().size() == 7; }));

    // eve is inactive and still keeps the role from being deleted: whoever holds it counts, active
    // or not.
    addUser("eve", cellar.id, false);
    sheet = roleSheet(cellar);
    EXPECT_FALSE(sheet->deleteButton()->isEnabled());
    EXPECT_EQ(sheet->deleteNote()->text(), "Remove all users from this role before deleting it.");
    // The open sheet follows the user list, so the button comes free without opening the sheet
    // again.
    await(container->notifier(appUsersProvider).remove("eve"));
    ASSERT_TRUE(processUntil([&] { return sheet->deleteButton()->isEnabled(); }));
    sheet->deleteButton()->click();
    QMessageBox* box = test::openDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Remove \"Cellar\"? This cannot be undone.");
    confirmDeletion();
    EXPECT_TRUE(processUntil([&] { return roles().size() == 6; }));
}

} // namespace
