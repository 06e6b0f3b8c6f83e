/*
 * Tests the diagnostics and cloud tools of the account tab: the crash log view, the diagnostic
 * report, pulling and uploading the shop's configuration, and the sync self-test. The first tests
 * call the text function and the dialog directly, without a device. The others use the settings
 * fixture, and most of them open the whole screen and read the outcome from its transient
 * messages. Providers and stores that a test replaces must be in place before start() or open() is
 * called.
 */
#include "platform/crash_log.h"
#include "platform/crash_log_file.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/accounts/staff_providers.h"
#include "screens/auth/auth_test_helpers.h"
#include "screens/settings/account_tab.h"
#include "screens/settings/branding_section.h"
#include "screens/settings/business_tab.h"
#include "screens/settings/cloud_config_tools.h"
#include "screens/settings/diagnostics_dialogs.h"
#include "screens/settings/organisation_account_section.h"
#include "settings_fixture.h"
#include "support/desktop_stand_ins.h"
#include "support/wait.h"
#include "widgets/busy_button.h"
#include "widgets/form_field.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;

namespace {

// One state of the crash log. An empty path means the log was never set up, and read stands in for
// reading the file: it can give text, give nothing or throw.
struct ViewCase {
    const char* name;
    std::optional<QString> path;
    std::function<std::optional<QString>()> read;
    QString expected;
};

TEST(CrashLogViewText, SaysWhatTheLogHoldsOrWhyNothingIsShown)
{
    const QString path = QStringLiteral("/data/crash_log.txt");
    // The inner function keeps its own copy of the text, because it is called long after holding()
    // has returned.
    const auto holding = [](QString text) { return [text] { return std::optional(text); }; };
    // The reader of the first row would give "x", so its expected text shows that the path is
    // checked before anything is read. A missing file is reported with its path, while a log of
    // blanks is not. Real entries come back unchanged, down to the last line break.
    const std::vector<ViewCase> cases{
        {"never set up", std::nullopt, holding("x"), "Crash log not initialised."},
        {"file missing", path, [] { return std::optional<QString>(); },
            "No crashes recorded yet.\n\nLog file: /data/crash_log.txt"},
        {"blanks only", path, holding(" \n\t\n"), "No crashes recorded yet."},
        {"unreadable", path, []() -> std::optional<QString> { throw Error("/data/crash_log.txt is not valid UTF-8 text"); },
            "Could not read crash log: /data/crash_log.txt is not valid UTF-8 text"},
        {"entries, markup and all", path, holding("[t] <b>boom</b>\n"), "[t] <b>boom</b>\n"},
    };
    for (const ViewCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(settings::crashLogViewText(row.path, row.read), row.expected);
    }
}

TEST(CrashLogViewText, ReadsARealLogThatIsNotTextAsUnreadable)
{
    QTemporaryDir dir;
    platform::CrashLogFile log([&] { return dir.path(); });
    // logPath() is dereferenced on the next line, so the log has to be set up first.
    log.init();
    QFile file(*log.logPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte E9 followed by a line break is not valid UTF-8, so the text cannot be decoded.
    file.write("caf\xe9\n");
    file.close();
    const QString text = settings::crashLogViewText(log.logPath(), [&] { return log.read(); });
    EXPECT_TRUE(text.startsWith("Could not read crash log: ")) << text.toStdString();
}

TEST(CrashLogDialog, CopyPutsExactlyTheShownTextOnTheClipboardAndStaysOpen)
{
    // One text has several lines and the other has tags. Both must come back character for
    // character, which would fail if the dialog treated them as markup.
    for (const QString& shown : {QStringLiteral("No crashes recorded yet.\n\nLog file: /x/crash_log.txt"),
             QStringLiteral("=== zone ===\n<i>not markup</i>\n")}) {
        settings::CrashLogDialog dialog(shown, true);
        dialog.show();
        EXPECT_EQ(dialog.text()->toPlainText(), shown);
        dialog.copyButton()->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(transientMessages(&dialog), QStringList{"Crash log copied"});
    }
    settings::CrashLogDialog uninitialised(QStringLiteral("Crash log not initialised."), false);
    // Without a log there is nothing worth copying, so the button is not made at all and
    // copyButton() gives null.
    EXPECT_EQ(uninitialised.copyButton(), nullptr);
}

class CloudConfigToolsTest : public SettingsFixture {
protected:
    settings::AccountTab* account() const { return on<settings::AccountTab>("Account"); }
    settings::CloudConfigTools* tools() const { return account()->cloudTools(); }
    QStringList messages() const { return transientMessages(screen.get()); }
    // Writes to the shop's document directly, past the screen, so that a pull finds values the
    // fields do not show yet.
    void writeConfig(const QVariantMap& fields)
    {
        await(store->merge("stores/" + kStoreId + "/_config/main", fields));
    }
};

TEST_F(CloudConfigToolsTest, TheReportContextLeavesOutWhatIsNotKnown)
{
    const QString device = QStringLiteral("5f0c7a6e-3b2d-4c1e-9a8f-0d4b6e2c1a90");
    // A fixed device id lets the expected rows name it. The report context needs no screen, so the
    // test starts and signs in without open().
    start({state::overrideWithValue(deviceIdProvider, device)});
    signIn();
    AppUser ann;
    ann.name = "Ann Hale";
    struct Row {
        const char* name;
        std::optional<AppUser> user;
        std::optional<QString> role;
        platform::ReportExtras expected;
    };
    // The shop and the device id appear in each row, and the user and the role only when they are
    // known. An empty role counts the same as none.
    const std::vector<Row> rows{
        {"staff user and role", ann, "admin",
            {{"Shop", kStoreId}, {"Device id", device}, {"Signed in as", "Ann Hale"}, {"Role", "admin"}}},
        {"no staff user", std::nullopt, "staff", {{"Shop", kStoreId}, {"Device id", device}, {"Role", "staff"}}},
        {"no role", ann, std::nullopt, {{"Shop", kStoreId}, {"Device id", device}, {"Signed in as", "Ann Hale"}}},
        {"empty role", std::nullopt, "", {{"Shop", kStoreId}, {"Device id", device}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Selecting nothing also clears the user left by the row before.
        container->notifier(currentAppUserProvider).select(row.user);
        EXPECT_EQ(settings::diagnosticContext(*container, row.role), row.expected);
    }
}

TEST_F(CloudConfigToolsTest, AnEmptyShopIsStillNamedAndAnUnreadableValueIsLeftOut)
{
    // The device id throws when it is read. The error must stay inside diagnosticContext and cost
    // only that one entry. Nobody is signed in, yet "Shop" is listed with an empty value.
    start({state::overrideProvider(deviceIdProvider, [](state::Ref&) -> QString { throw Error("no device box"); })});
    const platform::ReportExtras expected{{"Shop", ""}};
    EXPECT_EQ(settings::diagnosticContext(*container, std::nullopt), expected);
}

TEST_F(CloudConfigToolsTest, AReportWithAnEmptyNoteIsSharedWithTheAccountsRole)
{
    open();
    // The role arrives some time after the screen opens. A report sent earlier would go out
    // without its "Role" line.
    ASSERT_TRUE(processUntil([&] { return account()->organisation()->role().has_value(); }));
    settings::SendReportDialog* dialog = tools()->sendDiagnosticReport();
    EXPECT_TRUE(dialog->note()->toPlainText().isEmpty());
    // Must exist before the click and until the mailer has been launched, since it provides the
    // program that sending is expected to find.
    const SearchPath path(true);
    dialog->sendButton()->click();
    ASSERT_TRUE(processUntil([&] { return !launcher->programs.isEmpty(); }));
    EXPECT_EQ(launcher->programs, QStringList{path.mailerPath()});
    // The report's file is the last argument given to the mailer, so the test can read what would
    // have been sent.
    QFile report(launcher->argumentLists.front().last());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains("Shop: " + kStoreId + "\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Role: admin\n")) << text.toStdString();
    // A report that was handed over is not announced; only a failure gives a message.
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CloudConfigToolsTest, ACancelledReportSendsNothingAndAFailedOneSaysWhy)
{
    open();
    tools()->sendDiagnosticReport()->cancelButton()->click();
    // Leaves time for a launch that should not happen.
    processFor(100);
    EXPECT_TRUE(launcher->programs.isEmpty() && launcher->urls.isEmpty());

    launcher->succeed = false;
    tools()->sendDiagnosticReport()->sendButton()->click();
    ASSERT_TRUE(processUntil([&] { return !messages().isEmpty(); }));
    EXPECT_TRUE(messages().front().startsWith("Could not send the report: ")) << messages().front().toStdString();
    EXPECT_EQ(screen->window()->findChild<QLabel*>("transientMessage")->property("tone"), "warning");
}

TEST_F(CloudConfigToolsTest, TheCrashLogDialogShowsTheLogAndSendsToSupport)
{
    open();
    // Written before the dialog is opened, because the dialog shows a text it is handed when it is
    // made.
    platform::CrashLog::breadcrumb("tools test marker");
    settings::CrashLogDialog* dialog = tools()->showCrashLog();
    EXPECT_TRUE(dialog->text()->toPlainText().contains(". tools test marker"));
    ASSERT_NE(dialog->copyButton(), nullptr);
    dialog->sendButton()->click();
    // Sending swaps one dialog for the other: the log closes and the report dialog opens in its
    // place.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_NE(screen->findChild<settings::SendReportDialog*>(), nullptr);
}

TEST_F(CloudConfigToolsTest, APullPutsStoredValuesIntoTheFieldsOverTypedTextButNotEmptyOnes)
{
    open();
    auto* business = on<settings::BusinessTab>("Business");
    business->branding()->shopName()->setText("Typed, unsaved");
    business->vatNumber()->setText("GB111");
    // One value is filled and one is empty. The pull replaces the typed name with "Pulled
    // Spirits", but the empty VAT number leaves "GB111" alone.
    writeConfig({{"businessName", "Pulled Spirits"}, {"vatNumber", ""}});

    tools()->pullButton()->click();
    // The pull marks only its own button as busy. The upload is pressed while the pull is still
    // running, so the two overlap.
    EXPECT_TRUE(tools()->pullButton()->isBusy());
    EXPECT_TRUE(tools()->uploadButton()->isEnabled());
    tools()->uploadButton()->click();
    // Either task may finish first, so the messages are looked up by content and not by position.
    ASSERT_TRUE(processUntil([&] { return messages().size() == 2; }));
    EXPECT_TRUE(messages().contains("Configuration pulled from cloud"));
    EXPECT_TRUE(messages().contains("Configuration uploaded to cloud"));
    EXPECT_EQ(business->branding()->shopName()->text(), "Pulled Spirits");
    EXPECT_EQ(business->vatNumber()->text(), "GB111");
    EXPECT_FALSE(tools()->pullButton()->isBusy());
    EXPECT_FALSE(tools()->uploadButton()->isBusy());
}

TEST_F(CloudConfigToolsTest, APullThatFailsSaysSoAndLeavesTheFields)
{
    open();
    auto* business = on<settings::BusinessTab>("Business");
    business->branding()->shopName()->setText("Typed, unsaved");
    // The name is valid but shopHours is a number where a map is expected. The pull fails as a
    // whole, so the good name does not reach its field either.
    writeConfig({{"businessName", "Pulled Spirits"}, {"shopHours", 5}});
    tools()->pullButton()->click();
    ASSERT_TRUE(processUntil([&] { return !messages().isEmpty(); }));
    EXPECT_EQ(messages(), QStringList{"Pull failed: The store configuration's shopHours is not a map."});
    EXPECT_EQ(business->branding()->shopName()->text(), "Typed, unsaved");
    EXPECT_FALSE(tools()->pullButton()->isBusy());
}

// A secure store whose reads fail, as a locked credential store's do.
class LockedSecureStore : public platform::MemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        throw platform::SecureStoreError(
            QStringLiteral("The credential store is locked"), platform::SecureStoreError::Kind::Refused);
        // Never reached, but it makes this function a coroutine. The error is then kept in the
        // task and thrown where the task is awaited, not where read() is called.
        co_return std::nullopt;
    }
};

TEST_F(CloudConfigToolsTest, AnUploadThatFailsSaysSo)
{
    // Replaced before open(), so that the container is built with the locked store.
    secrets = std::make_shared<LockedSecureStore>();
    open();
    tools()->uploadButton()->click();
    ASSERT_TRUE(processUntil([&] { return !messages().isEmpty(); }));
    EXPECT_EQ(messages(), QStringList{"Upload failed: The credential store is locked"});
}

TEST_F(CloudConfigToolsTest, TheSelfTestOpensItsReport)
{
    open();
    tools()->testSyncButton()->click();
    settings::SyncSelfTestDialog* dialog = nullptr;
    // The condition also stores the dialog it finds, which is used after the wait.
    ASSERT_TRUE(processUntil([&] { return (dialog = screen->findChild<settings::SyncSelfTestDialog*>()) != nullptr; }));
    EXPECT_TRUE(dialog->text()->toPlainText().contains(kStoreId)) << dialog->text()->toPlainText().toStdString();
}

} // namespace
