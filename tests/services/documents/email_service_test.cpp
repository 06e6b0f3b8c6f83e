/*
 * Tests the queueing of e-mails through an outbox: enqueue() writes one record under the e-mail's
 * id and then asks a cloud function to send it at once. The record is what keeps two calls, or two
 * devices, from sending the same e-mail twice, and its status and recipients decide whether a
 * later request is ignored, refused or written again. The outbox tests run on a local store and on
 * a fake cloud store, while the tests of validation and of the send request run on the local one
 * alone. A small HTTP server stands in for the sending function, and the number of requests it
 * received is the count of sends.
 */
#include "fakes/fake_firestore.h"
#include "fakes/fake_storage.h"
#include "fakes/raw_http_server.h"
#include "models/documents/email_outbox_entry.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/cloud/cloud_file_storage.h"
#include "platform/cloud/firestore_rest_store.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "platform/crash_log.h"
#include "platform/document_store/field_value.h"
#include "platform/document_store/local_document_store.h"
#include "platform/error.h"
#include "platform/file_storage/local_file_storage.h"
#include "services/documents/email_service.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"
#include "utils/export_service/safe_file_name.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::platform;
using namespace ravelin::test;
using ravelin::fakes::RawHttpServer;
using ravelin::fakes::ReceivedRequest;
using ravelin::fakes::ScriptedReply;
using namespace Qt::StringLiterals;

namespace {

const QString kStore = u"kestrel_myshopify_com"_s;
const QString kOutbox = u"stores/kestrel_myshopify_com/email_outbox"_s;

enum class Backend { Local, Cloud };

// Gives each run a readable suffix, local or cloud, in place of the parameter's index.
std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Local ? "local" : "cloud";
}

EmailRequest receipt(const QString& emailId = EmailIds::posReceipt(u"#1001"_s), const QString& by = u"Sam"_s)
{
    EmailRequest request;
    request.category = EmailCategory::posReceipt;
    request.emailId = emailId;
    request.to = {u"ann@example.com"_s};
    request.subject = u"Your receipt"_s;
    request.bodyText = u"Thank you for shopping with us."_s;
    request.relatedType = u"shopify_order"_s;
    request.relatedId = u"gid://shopify/Order/1001"_s;
    request.requestedByName = by;
    return request;
}

// Two devices of one shop: each its own store instance on the same data, sharing one
// file storage and the shop's sending function, signed in to one account.
class EmailOutboxTest : public ::testing::TestWithParam<Backend> {
protected:
    // Signs in before the clients are built and gives them a token source that reads from that
    // account. Both branches make two document stores over the same data, so a record written by
    // one device can be found by the other.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CrashLog::init();
        auth = std::make_shared<EmbeddedAuthService>(dir.filePath(u"auth.sqlite"_s), u"device-1"_s);
        uid = await(auth->registerAccount(u"owner@kestrel.example"_s, u"correct horse"_s)).uid;
        // The closure holds its own shared pointer to the auth service, so the clients that copy
        // it can ask for a token without depending on the fixture's member.
        const IdTokenSource tokens = [auth = auth](bool refresh) { return auth->idToken(refresh); };
        functions = std::make_shared<HttpsCloudFunctions>(sendServer.baseUrl().toString(), testNetwork(), tokens);
        if (GetParam() == Backend::Local) {
            for (int i = 0; i < 2; ++i)
                devices.push_back(std::make_shared<LocalDocumentStore>(dir.filePath(u"store.sqlite"_s)));
            files = std::make_shared<LocalFileStorage>(dir.filePath(u"files"_s));
        } else {
            fake = makeFakeFirestore(dir.path());
            for (int i = 0; i < 2; ++i)
                devices.push_back(std::make_shared<FirestoreRestStore>(fastOptions(fake->baseUrl()), testNetwork(), tokens));
            bucket = std::make_unique<fakes::FakeStorage>(u"demo-ravelin.appspot.com"_s);
            files = std::make_shared<CloudFileStorage>(
                CloudFileStorageOptions{bucket->bucket(), bucket->baseUrl(), 3000}, testNetwork(), tokens);
        }
    }

    // Builds a new service for each call. Nothing can be remembered inside it from one call to the
    // next, so what stops a duplicate has to come from the stored record.
    EmailService service(int device = 0, const QString& storeId = kStore) const
    {
        return EmailService(storeId, {devices[size_t(device)], files, functions, auth});
    }
    DocumentSnapshot record(const QString& emailId) const { return await(devices[0]->get(kOutbox + u'/' + emailId)); }
    QList<DocumentSnapshot> records() const { return await(devices[0]->get(Query(kOutbox))).documents; }
    // Writes a record directly, without going through the service, to put the outbox into a state
    // that enqueue() then meets.
    void seed(const QString& emailId, QVariantMap data) const { await(devices[0]->set(kOutbox + u'/' + emailId, data)); }
    // Counts from the start of the test and is not reset, so a test with several steps has to
    // compare with an earlier value.
    qsizetype sends() const { return sendServer.received().size(); }

    // Members are destroyed in reverse order: the file storage and the stores go first, then the
    // fakes and the server they talk to, and the folder with the database files last.
    QTemporaryDir dir;
    RawHttpServer sendServer{[](const ReceivedRequest&) { return ScriptedReply::json(200, "{}"); }};
    std::shared_ptr<EmbeddedAuthService> auth;
    QString uid;
    std::shared_ptr<CloudFunctions> functions;
    std::unique_ptr<fakes::FakeFirestore> fake;
    std::unique_ptr<fakes::FakeStorage> bucket;
    std::vector<std::shared_ptr<DocumentStore>> devices;
    std::shared_ptr<FileStorage> files;
};

} // namespace

// The second request finds the first one's record, returns the same id and neither writes nor
// sends again. The rest of the test checks the record field by field and then the request that
// went out.
TEST_P(EmailOutboxTest, TheSameRequestTwiceGivesOneRecordAndOneSend)
{
    const QString id = EmailIds::posReceipt(u"#1001"_s);
    EXPECT_EQ(await(service().enqueue(receipt())), id);
    EXPECT_EQ(await(service().enqueue(receipt())), id);

    ASSERT_EQ(records().size(), 1);
    const DocumentSnapshot written = record(id);
    const QVariantMap& data = written.data;
    EXPECT_EQ(data.value(u"category"_s), u"pos_receipt"_s);
    EXPECT_EQ(data.value(u"lawfulBasis"_s), u"contract"_s);
    EXPECT_EQ(data.value(u"to"_s), QVariantList{u"ann@example.com"_s});
    EXPECT_EQ(data.value(u"status"_s), u"queued"_s);
    EXPECT_EQ(data.value(u"attempts"_s), 0LL);
    // The account id comes from the signed-in user, whereas the name below is the text given with
    // the request.
    EXPECT_EQ(data.value(u"requestedBy"_s), uid);
    EXPECT_EQ(data.value(u"requestedByName"_s), u"Sam"_s);
    EXPECT_EQ(data.value(u"relatedId"_s), u"gid://shopify/Order/1001"_s);
    EXPECT_EQ(data.value(u"createdAt"_s).typeId(), QMetaType::QDateTime);
    EXPECT_TRUE(data.contains(u"nextAttemptAt"_s));
    // Without attachments the field is left out and not stored as an empty list.
    EXPECT_FALSE(data.contains(u"attachments"_s));

    // Fatal, since front() below needs a request to be there.
    ASSERT_EQ(sends(), 1);
    const ReceivedRequest& sent = sendServer.received().front();
    EXPECT_EQ(sent.path(), u"/sendEmailNow"_s);
    EXPECT_TRUE(sent.header("Authorization").startsWith("Bearer "));
    // Only the two ids travel to the function. The recipients, subject and text are not repeated
    // in the request, so the record has to be written before the send is asked for.
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(),
        (QJsonObject{{u"storeId"_s, kStore}, {u"emailId"_s, id}}));
}

// The line break and the text after it stay on one line, with a single space for the "\r\n". Left
// in, the break would make "Bcc:" look like a header of its own.
TEST_P(EmailOutboxTest, TheRecordHoldsTheSubjectAsOneLine)
{
    EmailRequest request = receipt();
    request.subject = u"Your receipt\r\nBcc: x@example.com"_s;
    const QString id = await(service().enqueue(request));
    EXPECT_EQ(record(id).data.value(u"subject"_s), u"Your receipt Bcc: x@example.com"_s);
}

// An e-mail that is waiting or on its way is left alone, one already sent is refused with a
// message, and one that failed for good is queued afresh under the same id.
TEST_P(EmailOutboxTest, AnExistingRecordDecidesByItsStatus)
{
    struct Row {
        const char* status;
        bool rewritten;
        QString failure;
    };
    const std::vector<Row> rows{
        {"queued", false, {}},
        {"sending", false, {}},
        {"sent", false, u"That has already been emailed. Use Resend if you need to send it to a different address."_s},
        {"rejected", true, {}},
        {"failed_permanent", true, {}},
        {"blocked", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        // Each status gets an id of its own, so no row meets the record another one left behind.
        const QString id = EmailIds::vatReceipt(QString::fromLatin1(row.status));
        // The seeded recipient equals the one in the request, so the status alone decides. The
        // attempts, error and providerId are leftovers that a rewrite has to reset or remove.
        seed(id, {{u"status"_s, QString::fromLatin1(row.status)}, {u"attempts"_s, 3}, {u"error"_s, u"Mailbox full"_s},
                     {u"providerId"_s, u"p-1"_s}, {u"createdAt"_s, QDateTime::currentDateTimeUtc()},
                     {u"to"_s, QVariantList{u"ann@example.com"_s}}});
        // The update time reveals any write, even one that stores the same values again.
        const QString before = record(id).updateTime;
        const qsizetype sendsBefore = sends();
        // Both outcomes are checked whichever way the call ends: returning where a failure is
        // expected trips the check inside the block, and an unexpected exception fails the
        // comparison with the empty text.
        try {
            EXPECT_EQ(await(service().enqueue(receipt(id))), id);
            EXPECT_TRUE(row.failure.isEmpty()) << "enqueue went through";
        } catch (const EmailServiceException& e) {
            EXPECT_EQ(e.error(), row.failure);
            EXPECT_EQ(QString::fromUtf8(e.what()), row.failure);
        }
        const DocumentSnapshot after = record(id);
        EXPECT_EQ(after.updateTime != before, row.rewritten);
        EXPECT_EQ(sends() - sendsBefore, row.rewritten ? 1 : 0);
        if (row.rewritten) {
            EXPECT_EQ(after.data.value(u"status"_s), u"queued"_s);
            EXPECT_EQ(after.data.value(u"attempts"_s), 0LL);
            EXPECT_FALSE(after.data.contains(u"error"_s));
            EXPECT_FALSE(after.data.contains(u"providerId"_s));
        }
    }
}

// An id alone is not enough to call two requests the same e-mail. If bob's request were answered
// with ann's record, the caller would believe his e-mail was queued; so enqueue() refuses, and
// idFor() supplies the id to use for other recipients.
TEST_P(EmailOutboxTest, ARecordForOtherRecipientsIsNeverTheAnswerAndAnotherAddressTakesItsOwnId)
{
    const QString id = EmailIds::vatReceipt(u"gid://shopify/Order/7"_s);
    EmailRequest toAnn = receipt(id);
    EmailRequest toBob = receipt(id);
    toBob.to = {u"bob@example.com"_s};
    // The recipients are compared whatever the status: even a rejected record, which the same
    // recipient could have rewritten, is not taken over for another one.
    for (const char* status : {"queued", "sending", "sent", "rejected"}) {
        SCOPED_TRACE(status);
        seed(id, {{u"status"_s, QString::fromLatin1(status)}, {u"to"_s, QVariantList{u"ann@example.com"_s}},
                     {u"createdAt"_s, QDateTime::currentDateTimeUtc()}});
        const QString before = record(id).updateTime;
        try {
            await(service().enqueue(toBob));
            ADD_FAILURE() << "a record for ann was taken as bob's";
        } catch (const EmailServiceException& e) {
            EXPECT_TRUE(e.error().startsWith(u"That email's record is for other recipients"_s)) << e.error().toStdString();
        }
        EXPECT_EQ(record(id).updateTime, before);
    }
    // Covers all four rounds above, as the count has run since the start of the test.
    EXPECT_EQ(sends(), 0);

    // The id chosen by recipients: ann's record keeps hers; bob's goes under the next id.
    EXPECT_EQ(await(service().idFor(id, toAnn.to)), id);
    const QString bobs = await(service().idFor(id, toBob.to));
    EXPECT_EQ(bobs, EmailIds::resend(id, 2));
    toBob.emailId = bobs;
    EXPECT_EQ(await(service().enqueue(toBob)), bobs);
    // Asked again once bob's record exists, idFor() finds that record and does not move on to a
    // third id, so repeating his request still leads to one e-mail.
    EXPECT_EQ(await(service().idFor(id, toBob.to)), bobs);
    EXPECT_EQ(record(bobs).data.value(u"to"_s), QVariantList{u"bob@example.com"_s});
}

// The limit applies to the raw bytes, not to the encoded text, and the two sizes used lie on
// either side of it. An attachment carries either its content or a storage path, and the JSON
// leaves out the one that is not set.
TEST_P(EmailOutboxTest, APdfUpTo196608BytesTravelsInlineAndALargerOneThroughStorage)
{
    const QString id = EmailIds::giftCard(u"1002"_s);
    const EmailAttachment small = await(service().prepareAttachment(QByteArray(196608, 'a'), id, u"gift_card.pdf"_s));
    ASSERT_TRUE(small.base64);
    // Base64 turns every 3 bytes into 4 characters, so 196608 bytes become 262144, with no padding
    // because the size divides by 3.
    EXPECT_EQ(small.base64->size(), 262144);
    EXPECT_FALSE(small.storagePath);
    EXPECT_FALSE(small.toJson().contains(u"storagePath"_s));
    EXPECT_EQ(small.filename, u"gift_card.pdf"_s);
    EXPECT_EQ(small.contentType, u"application/pdf"_s);

    // A single byte over the limit is enough to switch to storage.
    const QByteArray large(196609, 'b');
    const EmailAttachment big = await(service().prepareAttachment(large, id, u"gift_card.pdf"_s));
    EXPECT_FALSE(big.base64);
    EXPECT_FALSE(big.toJson().contains(u"base64"_s));
    ASSERT_TRUE(big.storagePath);
    // The folder is named after the e-mail's id, so files of the same name from different e-mails
    // do not overwrite each other.
    EXPECT_EQ(*big.storagePath, u"stores/kestrel_myshopify_com/email_attachments/gift_card__1002/gift_card.pdf"_s);
    EXPECT_EQ(await(files->download(*big.storagePath, 1 << 20)), large);
    EXPECT_EQ(await(files->metadata(*big.storagePath))->contentType, u"application/pdf"_s);

    // A name from outside text stays one segment of the attachment's folder.
    const QString outside = u"../../config/logo"_s;
    const EmailAttachment named = await(service().prepareAttachment(large, id, outside));
    // The cleaned name is used for the attachment as well as for the path, so the record and the
    // stored file agree.
    EXPECT_EQ(named.filename, safeFileName(outside));
    EXPECT_EQ(*named.storagePath, u"stores/kestrel_myshopify_com/email_attachments/gift_card__1002/"_s + named.filename);
    EXPECT_FALSE(named.filename.contains(u'/'));

    // A store id that is more than one segment names no folder of its own: nothing is stored.
    try {
        // Thrown as the general Error and not as an EmailServiceException, which is why the catch
        // below names that type. The large content matters: it is the kind that needs a storage
        // path.
        await(service(0, u"kestrel/../other"_s).prepareAttachment(large, id, u"gift_card.pdf"_s));
        ADD_FAILURE() << "an attachment was stored for a store id of several segments";
    } catch (const ravelin::Error& e) {
        EXPECT_EQ(e.message(), u"The store id \"kestrel/../other\" cannot name a store."_s);
    }

    EmailRequest request = receipt(id);
    request.attachments = {small, big};
    await(service().enqueue(request));
    // Both kinds can be mixed in one e-mail, and the record keeps them in the order given.
    EXPECT_EQ(record(id).data.value(u"attachments"_s), (QVariantList{small.toJson(), big.toJson()}));
}

// Both calls are started before either is awaited, so they overlap; awaiting the first before
// starting the second would only repeat the simple duplicate case. Either device may win, so the
// test does not check whose name is in the record.
TEST_P(EmailOutboxTest, TwoDevicesQueueingOneEmailAtOnceGiveOneRecordAndOneSend)
{
    const QString id = EmailIds::posReceipt(u"1003"_s);
    QCoro::Task<QString> first = service(0).enqueue(receipt(id, u"Sam"_s));
    QCoro::Task<QString> second = service(1).enqueue(receipt(id, u"Kim"_s));
    EXPECT_EQ(await(std::move(first)), id);
    EXPECT_EQ(await(std::move(second)), id);
    EXPECT_EQ(records().size(), 1);
    EXPECT_EQ(sends(), 1) << "the device that found the other's record asks for no second send";
}

// The same race on a record that already exists. Both devices may see it as rejected, but only one
// may rewrite it; the other has to notice that it is queued again and accept that, or the customer
// gets two e-mails.
TEST_P(EmailOutboxTest, TwoDevicesRetryingOneFailedRecordRewriteItOnce)
{
    const QString id = EmailIds::posReceipt(u"1004"_s);
    seed(id, {{u"status"_s, u"rejected"_s}, {u"attempts"_s, 2}, {u"createdAt"_s, QDateTime::currentDateTimeUtc()},
                 {u"to"_s, QVariantList{u"ann@example.com"_s}}});
    QCoro::Task<QString> first = service(0).enqueue(receipt(id, u"Sam"_s));
    QCoro::Task<QString> second = service(1).enqueue(receipt(id, u"Kim"_s));
    EXPECT_EQ(await(std::move(first)), id);
    EXPECT_EQ(await(std::move(second)), id);
    EXPECT_EQ(sends(), 1);
    const QVariantMap data = record(id).data;
    EXPECT_EQ(data.value(u"status"_s), u"queued"_s);
    EXPECT_EQ(data.value(u"attempts"_s), 0LL);
}

// The empty prefix keeps the test names short, and both backends must pass the same tests.
INSTANTIATE_TEST_SUITE_P(, EmailOutboxTest, ::testing::Values(Backend::Local, Backend::Cloud), backendName);

namespace {

// A separate suite on the same fixture, so that its tests can be given other parameters. The tests
// of the base class are not run again through it.
class EmailServiceTest : public EmailOutboxTest {};

// Returns the service's message, or empty text when the task succeeds, so a table can use an empty
// failure for success. Exceptions of other types pass through and fail the test.
QString failureOf(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const EmailServiceException& e) {
        return e.error();
    }
    return {};
}

// The same for enqueue(), whose task yields an id; the id is dropped, as only the failure matters
// here.
QString failureOf(QCoro::Task<QString> task)
{
    try {
        await(std::move(task));
    } catch (const EmailServiceException& e) {
        return e.error();
    }
    return {};
}

} // namespace

// Validation has to come before the first write. A record with a bad address would otherwise stay
// in the outbox under its id and get in the way of the corrected request.
TEST_P(EmailServiceTest, WhatCannotBeSentIsRefusedBeforeAnythingIsWritten)
{
    struct Row {
        const char* name;
        QString storeId;
        QStringList to;
        QString failure;
    };
    const QString oneEach =
        u"An email address holds a line break or more than one address. Enter one address for each recipient."_s;
    // Builds the expected message around the address as the service quotes it, which is trimmed: "
    // @ " is reported as "@".
    const auto notAnAddress = [](const QString& address) {
        return u"\u201C"_s + address + u"\u201D is not an email address: it needs a name, an \u201C@\u201D and a domain."_s;
    };
    // One bad entry refuses the whole request, even beside a good address. Commas, blanks and line
    // breaks inside an entry count as more than one address and get a message of their own, not
    // the one for a malformed address.
    const std::vector<Row> rows{
        {"no store", QString(), {u"ann@example.com"_s}, u"No shop is configured."_s},
        {"no address", kStore, {}, u"No email address to send to."_s},
        {"a blank address", kStore, {u"ann@example.com"_s, u"  "_s}, u"No email address to send to."_s},
        {"a line break", kStore, {u"ann@example.com\r\nBcc: all@example.com"_s}, oneEach},
        {"two addresses with a comma", kStore, {u"ann@example.com, bob@example.com"_s}, oneEach},
        {"two addresses with a blank", kStore, {u"ann@example.com bob@example.com"_s}, oneEach},
        {"no \"@\"", kStore, {u"ann"_s}, notAnAddress(u"ann"_s)},
        {"only \"@\"", kStore, {u" @ "_s}, notAnAddress(u"@"_s)},
        {"nothing before \"@\"", kStore, {u"@example.com"_s}, notAnAddress(u"@example.com"_s)},
        {"nothing after \"@\"", kStore, {u"ann@"_s}, notAnAddress(u"ann@"_s)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EmailRequest request = receipt();
        request.to = row.to;
        EXPECT_EQ(failureOf(service(0, row.storeId).enqueue(request)), row.failure);
    }
    // With the embedded functions there is no server that could send, so enqueue() refuses instead
    // of queueing a record, and the message points to the cloud connection.
    EmailService embedded(kStore, {devices[0], files, std::make_shared<EmbeddedCloudFunctions>(), auth});
    EXPECT_TRUE(failureOf(embedded.enqueue(receipt())).contains(u"cloud connection"_s));
    // Checked once after all the refusals, including the one without a cloud connection: no record
    // and no request came of any of them.
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(sends(), 0);
}

// post() and enqueue() treat a refusal differently. Called directly, post() reports the server's
// reason; within enqueue() the same refusal is swallowed, because the record is already in the
// outbox.
TEST_P(EmailServiceTest, TheImmediateSendGivesTheServersReasonAndEnqueueCarriesOnWithout)
{
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        QString failure;
    };
    // The reason is the text of the "error" field if the body is JSON and that field is a string;
    // otherwise the body is given as it came. The last row shows that 202 counts as success
    // although it is not 200.
    const std::vector<Row> rows{
        {"plain text", 429, "Too many emails today", u"Too many emails today"_s},
        {"an error field", 403, R"({"error":"This app version is too old to send email."})",
         u"This app version is too old to send email."_s},
        {"an error that is not text", 500, R"({"error":{"message":"boom"}})", uR"({"error":{"message":"boom"}})"_s},
        {"accepted", 202, "queued", QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sendServer.setHandler([&](const ReceivedRequest&) {
            // Each body is labelled text/plain, even the JSON ones, so the error field has to be
            // found from the content and not from the content type.
            ScriptedReply reply{row.status, {{"Content-Type", "text/plain"}}, row.body};
            return reply;
        });
        EXPECT_EQ(failureOf(service().post(u"pos_receipt__1"_s)), row.failure);
    }
    // Also replaces the handler that refers to the loop's row, which no longer exists once the
    // loop has ended.
    sendServer.setHandler([](const ReceivedRequest&) { return ScriptedReply::json(429, "Slow down"); });

    // Queued already, a refused send changes nothing for the caller.
    const QString id = EmailIds::posReceipt(u"1005"_s);
    EXPECT_EQ(await(service().enqueue(receipt(id))), id);
    EXPECT_EQ(record(id).data.value(u"status"_s), u"queued"_s);

    await(auth->signOut());
    // Taken after signing out, so the check at the end covers both the direct post() and the one
    // within enqueue().
    const qsizetype before = sends();
    EXPECT_EQ(failureOf(service().post(id)), u"Not signed in."_s);
    const QString later = EmailIds::posReceipt(u"1006"_s);
    // Being signed out does not stop the queueing: the record is written with null as the
    // requesting account, and only the immediate send is skipped.
    EXPECT_EQ(await(service().enqueue(receipt(later))), later);
    EXPECT_EQ(record(later).data.value(u"requestedBy"_s), QVariant(FieldValue::null()));
    EXPECT_EQ(sends(), before) << "no request goes out without a signed-in account";
}

// The local backend is enough here, because these tests are about validation and the HTTP request
// and not about how the stores behave.
INSTANTIATE_TEST_SUITE_P(, EmailServiceTest, ::testing::Values(Backend::Local), backendName);
