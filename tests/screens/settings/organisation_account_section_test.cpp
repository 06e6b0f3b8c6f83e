/*
 * Covers the organisation and account section: renewing the invite code, hiding the organisation
 * from those who are not administrators, and changing the sign-in email or password. SetUp() signs
 * in, tests seed the shop documents they need, and open() then builds the section on the running
 * container. Results are checked both in the widgets and in the document store or the account.
 * Buttons start asynchronous work, so tests wait for a new text, an idle button or a closed
 * dialog.
 */
#include "models/accounts/store_invite.h"
#include "providers/accounts/organisation_setup.h"
#include "repositories/firestore_membership_repository.h"
#include "screens/auth/auth_test_helpers.h"
#include "screens/settings/account_dialogs.h"
#include "screens/settings/organisation_account_section.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

// Has to equal the password that signIn() uses, since the dialogs check what is typed against the
// signed-in account.
const QString kPassword = QStringLiteral("correct horse");

// The organisation and account section of a signed-in administrator, whose shop's
// configuration holds the invite code "ABC123".
class OrganisationAccountSectionTest : public SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        signIn();
    }

    void TearDown() override
    {
        section.reset();
        SignedInStore::TearDown();
    }

    QString configPath() const { return "stores/" + kStoreId + "/_config/main"; }

    // A code lives in two places: the configuration names it, and invites/<code> leads back to the
    // store. Both are written in one batch, so neither is there without the other.
    void seedShop(const QString& code = "ABC123")
    {
        platform::WriteBatch batch;
        batch.set(configPath(), {{"inviteCode", code}});
        batch.set("invites/" + code, StoreInvite::issue(kStoreId, uid, now).toMap());
        await(store->commit(std::move(batch)));
    }

    // Can be called again within a test; the new section is built first and the previous one is
    // destroyed on assignment.
    void open()
    {
        section = std::make_unique<settings::OrganisationAccountSection>(*container);
        section->resize(1280, 800);
        section->show();
        processFor(50);
    }

    QVariantMap document(const QString& path) { return await(store->get(path)).data; }
    bool exists(const QString& path) { return await(store->get(path)).exists; }

    std::unique_ptr<settings::OrganisationAccountSection> section;
};

TEST_F(OrganisationAccountSectionTest, ANewInviteCodeReplacesTheOldOneInOneStepAndOnlyItAdmits)
{
    seedShop();
    open();
    ASSERT_TRUE(processUntil([&] { return section->inviteCode()->text() == "ABC123"; }));
    EXPECT_TRUE(section->organisation()->isVisible());
    EXPECT_EQ(section->signedInEmail()->text(), "owner@kestrel.example");

    section->regenerateButton()->click();
    // The old text stays until the renewal has gone through, so any other text is taken as the new
    // code.
    ASSERT_TRUE(processUntil([&] { return section->inviteCode()->text() != "ABC123"; }));
    const QString code = section->inviteCode()->text();
    EXPECT_TRUE(QRegularExpression("^[A-Z0-9]{6}$").match(code).hasMatch()) << code.toStdString();
    EXPECT_EQ(transientMessages(section.get()), QStringList{"Invite code regenerated"});
    EXPECT_EQ(document(configPath()).value("inviteCode"), code);
    const StoreInvite issued = StoreInvite::fromMap(document("invites/" + code));
    // The invite must match in issuer and time as well, so the renewal has to see the same now as
    // the fixture.
    EXPECT_EQ(issued, StoreInvite::issue(kStoreId, uid, now));
    EXPECT_FALSE(exists("invites/ABC123"));

    // Another account joins: the old code no longer admits, the new one does.
    await(auth->registerAccount("staff@kestrel.example", "staff password"));
    // join() gives back the text of the failure, or nullopt when the account was admitted.
    EXPECT_EQ(await(OrganisationSetup::join(*container, "abc123")), OrganisationSetup::kInvalidCode);
    EXPECT_EQ(await(OrganisationSetup::join(*container, code)), std::nullopt);
}

TEST_F(OrganisationAccountSectionTest, ACodeTakenByAnotherShopIsNeitherReplacedNorWithdrawn)
{
    // The configuration names a code that now leads to another shop, and the first
    // draw is another shop's code too.
    platform::WriteBatch batch;
    batch.set(configPath(), {{"inviteCode", "OTHER1"}});
    batch.set("invites/OTHER1", StoreInvite::issue("other_shop", "someone", now).toMap());
    batch.set("invites/TAKEN1", StoreInvite::issue("other_shop", "someone", now).toMap());
    await(store->commit(std::move(batch)));

    // The codes are handed out in this order: OTHER1 and TAKEN1 already lead to another shop and
    // are passed over, and FRESH2 is free. The list holds no fourth draw, so the renewal must stop
    // there.
    QStringList draws{"OTHER1", "TAKEN1", "FRESH2"};
    const QString code = await(OrganisationSetup::renewInviteCode(*container, kStoreId, [&] { return draws.takeFirst(); }));
    EXPECT_EQ(code, "FRESH2");
    EXPECT_EQ(document(configPath()).value("inviteCode"), "FRESH2");
    EXPECT_EQ(document("invites/TAKEN1").value("storeId"), "other_shop");
    // This was the code in the configuration, yet its invite belongs to the other shop. It
    // therefore stays, unlike ABC123 in the test above, which was the shop's own.
    EXPECT_EQ(document("invites/OTHER1").value("storeId"), "other_shop");
    EXPECT_EQ(document("invites/FRESH2").value("storeId"), kStoreId);
}

// seedShop() is left out on purpose, so there is no configuration document. The renewal must
// report that and must not create one.
TEST_F(OrganisationAccountSectionTest, WithoutAConfigurationNothingIsIssuedAndTheFailureIsShown)
{
    open();
    ASSERT_TRUE(processUntil([&] { return section->organisation()->isVisible(); }));
    EXPECT_EQ(section->inviteCode()->text(), "Loading\u2026");
    section->regenerateButton()->click();
    // The code's text does not change on failure, so the end of the work is read from the button.
    ASSERT_TRUE(processUntil([&] { return !section->regenerateButton()->isBusy(); }));
    EXPECT_EQ(transientMessages(section.get()), QStringList{"Failed: The store's configuration was not found."});
    EXPECT_EQ(section->inviteCode()->text(), "Loading\u2026");
    EXPECT_FALSE(exists(configPath()));
}

TEST_F(OrganisationAccountSectionTest, OnlyAnAdministratorSeesTheOrganisation)
{
    seedShop();
    // The second role is an empty one, which must be treated like any other that is not
    // administrator.
    for (const QString& role : {QStringLiteral("staff"), QString()}) {
        SCOPED_TRACE(role.toStdString());
        await(FirestoreMembershipRepository(store).save(uid, {kStoreId, role, "owner@kestrel.example"}));
        open();
        // Something that must not appear gives no signal, so the section gets a fixed 200 ms to
        // show it wrongly.
        processFor(200);
        EXPECT_FALSE(section->organisation()->isVisible());
        // A code was seeded, so the placeholder shows that it is not displayed to these roles even
        // in the hidden part.
        EXPECT_EQ(section->inviteCode()->text(), "Loading\u2026");
    }
}

TEST_F(OrganisationAccountSectionTest, TheEmailChangeChecksItsFieldsAndTakesEffectAtOnceHere)
{
    open();
    settings::ChangeEmailDialog* dialog = section->showChangeEmailDialog();
    EXPECT_EQ(dialog->sendButton()->text(), "Change Email");
    // A blank address counts as missing, but the password is compared as typed: one trailing blank
    // makes it wrong.
    const struct {
        const char* name;
        QString email;
        QString password;
        QString error;
    } refused[] = {
        {"a blank address", "   ", kPassword, "All fields are required."},
        {"no password", "new@kestrel.example", "", "All fields are required."},
        {"a wrong password", "new@kestrel.example", "wrong horse", "Password is incorrect."},
        {"the password with a blank", "new@kestrel.example", kPassword + " ", "Password is incorrect."},
    };
    // The same dialog serves all the cases, so each refusal must leave it open and usable and
    // replace the previous error.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        dialog->newEmail()->setText(c.email);
        dialog->password()->setText(c.password);
        dialog->sendButton()->click();
        ASSERT_TRUE(processUntil([&] { return !dialog->sendButton()->isBusy(); }));
        // The password field carries the error even when the address is what is missing.
        EXPECT_EQ(dialog->password()->error(), c.error);
        EXPECT_TRUE(dialog->isVisible());
    }

    // The dialog may be deleted as it closes. QPointer turns null in that case, so both a deleted
    // and a hidden dialog end the wait.
    QPointer<QDialog> shown = dialog;
    dialog->newEmail()->setText(" new@kestrel.example ");
    dialog->password()->setText(kPassword);
    dialog->sendButton()->click();
    ASSERT_TRUE(processUntil([&] { return !shown || !shown->isVisible(); }));
    // The blanks around the typed address are gone, and the account changes with no further
    // confirmation step.
    EXPECT_EQ(auth->currentUser()->email, "new@kestrel.example");
    EXPECT_EQ(section->signedInEmail()->text(), "new@kestrel.example");
    EXPECT_EQ(transientMessages(section.get()), QStringList{"Sign-in email changed to new@kestrel.example."});
}

TEST_F(OrganisationAccountSectionTest, ThePasswordChangeChecksInOrderAndNeedsTheCurrentPassword)
{
    open();
    settings::ChangePasswordDialog* dialog = section->showChangePasswordDialog();
    // Empty fields are refused first. The confirmation is compared untrimmed, so "abcdef" and
    // "abcdef " differ. Five characters are too few, while the six of "abcdef" get as far as the
    // check of the current password.
    const struct {
        QString current;
        QString next;
        QString confirmation;
        QString error;
    } refused[] = {
        {kPassword, "", "", "All fields are required."},
        {"", "abcdef", "abcdef", "All fields are required."},
        {kPassword, "abcdef", "abcdef ", "New passwords do not match."},
        {kPassword, "abcde", "abcde", "Password must be at least 6 characters."},
        {"wrong horse", "abcdef", "abcdef", "Current password is incorrect."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.error.toStdString());
        dialog->currentPassword()->setText(c.current);
        dialog->newPassword()->setText(c.next);
        dialog->confirmation()->setText(c.confirmation);
        dialog->changeButton()->click();
        ASSERT_TRUE(processUntil([&] { return !dialog->changeButton()->isBusy(); }));
        // All the refusals appear at the current password field, including those about the new
        // one.
        EXPECT_EQ(dialog->currentPassword()->error(), c.error);
    }

    QPointer<QDialog> shown = dialog;
    dialog->currentPassword()->setText(kPassword);
    dialog->newPassword()->setText("abcdef");
    dialog->confirmation()->setText("abcdef");
    dialog->changeButton()->click();
    ASSERT_TRUE(processUntil([&] { return !shown || !shown->isVisible(); }));
    EXPECT_EQ(transientMessages(section.get()), QStringList{"Password updated."});
    // Signs in again with the new password, which the account accepts only if the change reached
    // it and not just the message.
    await(auth->reauthenticate("abcdef"));
}

} // namespace
