/*
 * Opens the email log from the settings screen of a signed-in device and checks what it shows for
 * records written straight into the document store. Records are seeded and awaited before
 * openLog() builds the screen, and the rows are then read back by object name. Retries go through
 * the HTTPS functions client to a local server, whose reply a test sets in the fixture before it
 * clicks. The log fills from the event loop, so tests wait for a row count or a state before they
 * read anything.
 */
#include "fakes/raw_http_server.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/document_store/field_value.h"
#include "platform/file_storage/local_file_storage.h"
#include "providers/platform_providers.h"
#include "repositories/firestore_membership_repository.h"
#include "screens/settings/email_log_screen.h"
#include "screens/settings/settings_screen.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"
#include "widgets/page_header.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using ravelin::fakes::RawHttpServer;
using ravelin::fakes::ReceivedRequest;
using ravelin::fakes::ScriptedReply;
using ravelin::settings::EmailLogScreen;

namespace {

// A signed-in device with the settings screen open, its sending function a local
// stand-in that answers as `answer` says.
class EmailLogTest : public SignedInStore {
protected:
    void SetUp() override
    {
        // The base class goes first, because auth and dir, used just below, are its members.
        SignedInStore::SetUp();
        // The init capture gives the callback its own copy of auth, so it does not reach back
        // through the fixture when a token is asked for.
        const platform::IdTokenSource tokens = [auth = auth](bool refresh) { return auth->idToken(refresh); };
        // Both overrides are handed over as the container starts, before a screen can read the
        // providers. Files land under the test's own directory, and calls go to the local server's
        // base URL.
        start({state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(fileStorageProvider,
                   std::make_shared<platform::LocalFileStorage>(dir.filePath("files"))),
            state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(cloudFunctionsProvider,
                std::make_shared<platform::HttpsCloudFunctions>(server.baseUrl().toString(), network, tokens))});
        signIn();
    }
    void TearDown() override
    {
        // The screen was built on *container, so it has to be gone before the base class takes its
        // state down.
        screen.reset();
        SignedInStore::TearDown();
    }

    // Goes through the real button, so the way from the settings to the log is covered too. A
    // missing button is recorded with EXPECT, as ASSERT needs a function returning void; callers
    // therefore check the result for null themselves.
    EmailLogScreen* openLog()
    {
        screen = std::make_unique<settings::SettingsScreen>(*container);
        screen->resize(900, 700);
        screen->show();
        auto* button = screen->findChild<QPushButton*>("emailLogButton");
        EXPECT_NE(button, nullptr);
        if (button)
            button->click();
        return screen->emailLog();
    }
    void seed(const QString& id, QVariantMap data) { await(store->set(collection("email_outbox") + "/" + id, data)); }
    // A missing label and an empty one both give an empty string, so tests that need a part to be
    // absent ask findChild for null instead.
    static QString text(QWidget* row, const char* part)
    {
        auto* label = row->findChild<QLabel*>(part);
        return label ? label->text() : QString();
    }

    QNetworkAccessManager network;
    // The server's handler copies this for each request, so a test can swap it between clicks. It
    // is declared before the server and so outlives it, members being destroyed in reverse order.
    ScriptedReply answer = ScriptedReply::json(200, "{}");
    RawHttpServer server{[this](const ReceivedRequest&) { return answer; }};
    std::unique_ptr<settings::SettingsScreen> screen;
};

// Local time in March 2025: at(8, 9, 30) is 8 March, 09:30, which a row shows as "8 Mar, 09:30".
QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute));
}

} // namespace

TEST_F(EmailLogTest, EachRecordShowsItsStateAndOnlyFailedOnesOfferRetry)
{
    // The created and sent times differ by five minutes to tell which one the row shows: 14:05,
    // the sent one. The leftover error must stay hidden because the status is "sent".
    seed("vat_receipt__1", {{"category", "vat_receipt"}, {"to", QVariantList{"ann@example.com"}},
                               {"subject", "Your VAT receipt"}, {"status", "sent"}, {"createdAt", at(7, 14, 0)},
                               {"sentAt", at(7, 14, 5)}, {"openedAt", at(7, 15, 0)}, {"requestedByName", "Sam"},
                               {"error", "Greylisted"}});
    // The subject and the error carry markup to prove that they are shown literally, and three
    // recipients are enough to be counted instead of named.
    seed("pos_receipt__2", {{"category", "pos_receipt"}, {"to", QVariantList{"a@x.com", "b@x.com", "c@x.com"}},
                               {"subject", "<b>Receipt</b>"}, {"status", "rejected"}, {"attempts", 3},
                               {"error", "<i>Mailbox</i> unavailable"}, {"createdAt", at(8, 9, 30)}});
    seed("mystery__3", {{"category", "newsletter"}, {"to", QVariantList{"d@x.com"}}, {"status", "sending"},
                           {"createdAt", at(6, 8, 0)}});
    // The subject is a number and there are no recipients or status. The record still keeps its
    // place by its created time, with a text saying it cannot be read.
    seed("broken__4", {{"subject", 5}, {"createdAt", at(5, 8, 0)}});
    // An explicit null for createdAt keeps the record in the list, at the end, whereas the next
    // record lacks the field altogether and gets no row.
    seed("fresh__5", {{"subject", "Not yet stamped"}, {"to", QVariantList{"e@x.com"}},
                         {"createdAt", platform::FieldValue::null()}});
    seed("unlisted__6", {{"subject", "No time at all"}, {"to", QVariantList{"f@x.com"}}});

    EmailLogScreen* log = openLog();
    ASSERT_NE(log, nullptr);
    // Six records were seeded, and the one without createdAt is left out, which makes five.
    ASSERT_TRUE(processUntil([&] { return log->rows().size() == 5; }));
    EXPECT_EQ(log->state(), "list");
    const QList<QWidget*> rows = log->rows();
    EXPECT_EQ(rows[0]->property("emailId").toString(), "pos_receipt__2") << "newest first";

    QWidget* rejected = rows[0];
    EXPECT_EQ(text(rejected, "subject"), "<b>Receipt</b>");
    // The label's text would be the same string with rich text on, so the format has to be checked
    // as well.
    EXPECT_EQ(rejected->findChild<QLabel*>("subject")->textFormat(), Qt::PlainText);
    // Without a sent time the stamp falls back to createdAt. A single recipient is named by
    // address, as in the next row.
    EXPECT_EQ(text(rejected, "details"), "3 recipients  ·  Till receipt  ·  8 Mar, 09:30");
    EXPECT_EQ(text(rejected, "status"), "Not sent");
    EXPECT_EQ(text(rejected, "attempts"), "after 3 attempts");
    EXPECT_EQ(text(rejected, "error"), "<i>Mailbox</i> unavailable");
    EXPECT_EQ(rejected->findChild<QLabel*>("error")->textFormat(), Qt::PlainText);
    EXPECT_EQ(rejected->findChild<QLabel*>("opened"), nullptr);
    EXPECT_NE(rejected->findChild<QPushButton*>("retryButton"), nullptr);

    QWidget* sent = rows[1];
    EXPECT_EQ(text(sent, "details"), "ann@example.com  ·  VAT receipt  ·  7 Mar, 14:05  ·  by Sam");
    EXPECT_EQ(text(sent, "status"), "Sent");
    EXPECT_EQ(text(sent, "opened"), "opened");
    EXPECT_EQ(sent->findChild<QLabel*>("error"), nullptr) << "an old error of a sent record is not shown";
    EXPECT_EQ(sent->findChild<QPushButton*>("retryButton"), nullptr);

    QWidget* sending = rows[2];
    EXPECT_EQ(text(sending, "subject"), "(no subject)");
    EXPECT_EQ(text(sending, "details"), "d@x.com  ·  6 Mar, 08:00") << "no label for an unknown category";
    EXPECT_EQ(text(sending, "status"), "Sending…");
    EXPECT_EQ(sending->findChild<QPushButton*>("retryButton"), nullptr);

    EXPECT_EQ(rows[3]->property("emailId").toString(), "broken__4");
    EXPECT_EQ(text(rows[3], "subject"), "Unreadable email record");
    // Only the recipient is left: this record has no category, and its null time adds no part and
    // no separator.
    EXPECT_EQ(text(rows[4], "details"), "e@x.com") << "a server time not yet arrived: no stamp";

    // The picture goes to the directory named by the environment variable, or to the test's own
    // directory when it is unset.
    const QImage picture = screen->grab().toImage();
    ASSERT_TRUE(picture.save(qEnvironmentVariable("RAVELIN_PICTURES_DIR", dir.path()) + "/email-log.png"));

    // A change made elsewhere shows in place.
    seed("mystery__3", {{"to", QVariantList{"d@x.com"}}, {"status", "sent"}, {"createdAt", at(6, 8, 0)},
                           {"sentAt", at(6, 8, 1)}});
    // The rows are fetched again on each try instead of being read from the list taken earlier.
    // createdAt is unchanged, so the record is still at index 2.
    ASSERT_TRUE(processUntil([&] { return text(log->rows().value(2), "status") == "Sent"; }));

    QTest::mouseClick(log->header()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(processUntil([&] { return screen->emailLog() == nullptr; }));
    EXPECT_TRUE(screen->tabs()->isVisible());
}

// Runs an accepted and a refused retry on the same row. Both must send one request, bring the
// button back, show a message and leave the record as it was.
TEST_F(EmailLogTest, ARetryAsksTheAccountsStoreAndSaysHowItWent)
{
    // A "blocked" record offers a retry just as the "rejected" one in the test above does.
    seed("pos_receipt__9", {{"to", QVariantList{"a@x.com"}}, {"status", "blocked"}, {"createdAt", at(7, 10, 0)}});
    // The account's store differs from the device's: the retry asks about the account's.
    await(FirestoreMembershipRepository(store).save(uid, {"other_store", StoreMembership::kAdmin, "owner@kestrel.example"}));
    EmailLogScreen* log = openLog();
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(processUntil([&] { return log->rows().size() == 1; }));

    struct Row {
        const char* name;
        ScriptedReply reply;
        QString message;
    };
    // For the refused call, the plain text body of the 429 reply becomes the end of the message.
    const std::vector<Row> rows{
        {"accepted", ScriptedReply::json(200, "{}"), "Trying again…"},
        {"refused", ScriptedReply{429, {{"Content-Type", "text/plain"}}, "Daily limit reached"},
         "Could not resend: Daily limit reached"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        answer = row.reply;
        // Holding the reply back for 200 ms keeps the call running after the click, so the
        // progress widget can be seen.
        answer.delayMs = 200;
        // Counted before the click, because requests from the previous round stay in the server's
        // list.
        const qsizetype before = server.received().size();
        log->rows().front()->findChild<QPushButton*>("retryButton")->click();
        EXPECT_NE(log->rows().front()->findChild<QWidget*>("retrying"), nullptr);
        // The button's return marks the end of the call; the request and the message are checked
        // only after that.
        ASSERT_TRUE(processUntil([&] { return log->rows().front()->findChild<QPushButton*>("retryButton"); }));
        ASSERT_EQ(server.received().size(), before + 1);
        // Comparing the whole object also rules out extra fields in the request.
        EXPECT_EQ(QJsonDocument::fromJson(server.received().last().body).object(),
            (QJsonObject{{"storeId", "other_store"}, {"emailId", "pos_receipt__9"}}));
        QStringList messages;
        for (const QLabel* label : screen->window()->findChildren<QLabel*>("transientMessage"))
            messages.append(label->text());
        // Looks for the message among those present, since the one from the previous round may
        // still be on the window.
        EXPECT_TRUE(messages.contains(row.message)) << messages.join(" | ").toStdString();
    }
    EXPECT_EQ(await(store->get(collection("email_outbox") + "/pos_receipt__9")).data.value("status"), "blocked")
        << "a retry writes nothing";
}

TEST_F(EmailLogTest, AStoreWithNoEmailsSaysSo)
{
    EmailLogScreen* log = openLog();
    ASSERT_NE(log, nullptr);
    // Waits for the state to become "empty", as the log need not have its answer right after it
    // opens.
    ASSERT_TRUE(processUntil([&] { return log->state() == "empty"; }));
    EXPECT_EQ(log->findChild<QLabel*>("noticeTitle", Qt::FindChildrenRecursively)->text(), "No emails sent yet");
}
