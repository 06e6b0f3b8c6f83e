/*
 * Checks the due diligence repository against a local document store kept in a temporary SQLite
 * file. The tests write through the repository and read the raw documents back, so they fix the
 * stored form as well as the values returned. Where a case needs a document the repository would
 * not write itself, it is set directly in the store. Streams deliver while events are processed,
 * so their results are awaited with processUntil.
 */
#include "platform/document_store/local_document_store.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "platform/value_releaser.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// Local time, with milliseconds that are not zero so that a time cut to whole seconds differs from
// this one.
const QDateTime kCheckedAt(QDate(2026, 3, 6), QTime(21, 5, 7, 250));

struct DueDiligenceStore : ::testing::Test {
    // Declared before the store: members are built in order and destroyed in reverse, so the
    // directory exists before the database path is used and outlasts both the store and the
    // repository.
    QTemporaryDir dir;
    std::shared_ptr<platform::LocalDocumentStore> store
        = std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite"));
    FirestoreDueDiligenceRepository repository{store, "kestrel"};

    static DueDiligenceCheck check(const QString& supplierId, const QDateTime& at, CheckOutcome outcome = CheckOutcome::approved)
    {
        return DueDiligenceCheck::create({.supplierId = supplierId,
            .supplierName = "Kestrel Wines",
            .type = CheckType::awrs,
            .outcome = outcome,
            .checkedAt = at,
            .identifier = "XKAW00000123456",
            .statusText = "Approved"});
    }
    // Reads past the repository, so an error made the same way in its writing and its reading
    // can't hide.
    QVariantMap stored(const QString& path) { return await(store->get("stores/kestrel/" + path)).data; }
};

TEST_F(DueDiligenceStore, ChecksAreRecordedOnceAndKeepTheirCertificatePath)
{
    const DueDiligenceCheck first = check("s1", kCheckedAt);
    await(repository.upsert(first));
    EXPECT_EQ(stored("due_diligence_checks/" + first.id), first.toMap());

    const QString pdf = "stores/kestrel/due_diligence/" + first.id + "/certificate.pdf";
    await(repository.updatePdfPath(first.id, pdf));
    // Writing the same check again (a retry) succeeds and keeps the certificate path.
    await(repository.upsert(first));
    // The object first carries no certificate path, so a retry that simply wrote it whole would
    // have erased the path set above.
    EXPECT_EQ(stored("due_diligence_checks/" + first.id), first.withPdfStoragePath(pdf).toMap());

    // Another check under the same id does not replace the recorded one.
    DueDiligenceCheck other = first;
    // The copy keeps the id and differs only in its outcome, so the refusal has to come from
    // comparing contents, not from the id being taken; the retry above had the same id and
    // succeeded.
    other.outcome = CheckOutcome::notApproved;
    try {
        await(repository.upsert(other));
        ADD_FAILURE() << "a different check overwrote the recorded one";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), FirestoreDueDiligenceRepository::kOtherCheckRecorded);
    }
    EXPECT_EQ(stored("due_diligence_checks/" + first.id), first.withPdfStoragePath(pdf).toMap());

    try {
        // Setting a path needs a recorded check. The failure must also leave nothing behind, which
        // the read after it confirms: no document holding just a path is created.
        await(repository.updatePdfPath("never-written", pdf));
        ADD_FAILURE() << "a path was set on a check that does not exist";
    } catch (const platform::WritePreconditionError& e) {
        EXPECT_EQ(e.reason(), platform::WritePreconditionError::Reason::NotFound);
    }
    EXPECT_FALSE(await(store->get("stores/kestrel/due_diligence_checks/never-written")).exists);
}

TEST_F(DueDiligenceStore, ChecksAndCompanyRecordsStreamLive)
{
    // Empty optionals tell "nothing delivered yet" from "an empty list was delivered". The first
    // wait needs both to be filled, which is what lets the later waits dereference them.
    std::optional<QList<DueDiligenceCheck>> checks;
    std::optional<QList<CompanyRecord>> records;
    QString failure;
    const auto onError = [&failure](const QString& message) { failure = message; };
    // The registrations are declared after the variables their callbacks capture by reference, so
    // they are destroyed before those variables.
    platform::ListenerRegistration watchingChecks
        = repository.stream([&checks](QList<DueDiligenceCheck> list) { checks = std::move(list); }, onError,
            std::make_shared<platform::ValueReleaser>());
    platform::ListenerRegistration watchingRecords
        = repository.streamCompanyRecords([&records](QList<CompanyRecord> list) { records = std::move(list); }, onError);
    ASSERT_TRUE(processUntil([&] { return checks && records; }));
    EXPECT_TRUE(checks->isEmpty());

    const DueDiligenceCheck older = check("s1", kCheckedAt.addDays(-1), CheckOutcome::error);
    const DueDiligenceCheck newer = check("s2", kCheckedAt);
    await(repository.upsert(older));
    await(repository.upsert(newer));
    ASSERT_TRUE(processUntil([&] { return checks->size() == 2; }));
    // Newest first by checkedAt, although the older check was written first.
    EXPECT_EQ(*checks, (QList<DueDiligenceCheck>{newer, older}));

    // Written elsewhere with its offset: its text sorts first in the store, its moment
    // between the other two.
    QVariantMap elsewhere = check("s3", kCheckedAt).toMap();
    elsewhere.insert("id", "elsewhere");
    // 23:30 at +12:00 is 11:30 UTC. On a machine set to UTC, newer is at 21:05 on 6 March and
    // older at 21:05 on 5 March, so by moment this one belongs in the middle, while its text, with
    // 23:30, comes ahead of both in descending order.
    elsewhere.insert("checkedAt", "2026-03-06T23:30:00.000+12:00");
    await(store->set("stores/kestrel/due_diligence_checks/elsewhere", elsewhere));
    ASSERT_TRUE(processUntil([&] { return checks->size() == 3; }));
    EXPECT_EQ(checks->at(0), newer);
    EXPECT_EQ(checks->at(1).id, "elsewhere");
    EXPECT_EQ(checks->at(1).checkedAt, QDateTime(QDate(2026, 3, 6), QTime(11, 30), Qt::UTC));
    EXPECT_EQ(checks->at(2), older);

    // A company record is written whole: nothing of an earlier document stays.
    await(store->set("stores/kestrel/supplier_company_records/s1", {{"supplierId", "s1"}, {"stray", 1}}));
    CompanyRecord record = CompanyRecord::fromLookup("SC1", kCheckedAt, CompanyLookupResult::fromJson({}), "s1");
    await(repository.upsertCompanyRecord(record));
    EXPECT_EQ(stored("supplier_company_records/s1"), record.toMap());
    // The document seeded above also makes a list of one, so the size alone could be met by an
    // earlier delivery; comparing the record waits for the rewritten one.
    ASSERT_TRUE(processUntil([&] { return records->size() == 1 && records->first() == record; }));
    EXPECT_TRUE(failure.isEmpty());
}

TEST_F(DueDiligenceStore, TheReminderAddressIsOnePlainAddressOrNone)
{
    EXPECT_EQ(await(repository.reminderEmail()), std::nullopt);
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    await(repository.setReminderEmail("  accounts@kestrel-wines.co.uk \n"));
    const QVariantMap reminder = stored("due_diligence_config/reminders");
    // Blanks and line ends around the address are trimmed before it is stored.
    EXPECT_EQ(reminder.value("email"), "accounts@kestrel-wines.co.uk");
    const QDateTime updatedAt = QDateTime::fromString(reminder.value("updatedAt").toString(), Qt::ISODateWithMs);
    EXPECT_TRUE(updatedAt >= before && updatedAt <= QDateTime::currentDateTime()) << reminder.value("updatedAt").toString().toStdString();
    EXPECT_EQ(await(repository.reminderEmail()), "accounts@kestrel-wines.co.uk");

    // 250 + 5 = 255 characters and otherwise well formed, so only its length can get it refused.
    const QString tooLong = QString(250, 'a') + "@b.co";
    // The cases cover several addresses in one text, a second or missing @, nothing before the @,
    // a domain with no dot or with one at its start or end, and blanks or line breaks inside the
    // text. Trimming helps none of them, since the fault lies within.
    for (const QString& address : {QString("two@a.co, three@b.co"), QString("a@b@c.co"), QString("no-at.co.uk"),
             QString("@kestrel.co.uk"), QString("ops@kestrel"), QString("ops@kestrel."), QString("ops@.uk"),
             QString("ops @kestrel.co.uk"), QString("ops@kestrel.co.uk\nBcc: x@y.z"), tooLong}) {
        try {
            await(repository.setReminderEmail(address));
            ADD_FAILURE() << address.toStdString() << " was stored";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), FirestoreDueDiligenceRepository::kReminderAddressError) << address.toStdString();
        }
    }
    // The refused addresses left the earlier one in place.
    EXPECT_EQ(await(repository.reminderEmail()), "accounts@kestrel-wines.co.uk");

    // Blanks turn the reminder off.
    await(repository.setReminderEmail("   "));
    // Turning the reminder off keeps the document and stores an empty email, which reads back as
    // no address.
    EXPECT_EQ(stored("due_diligence_config/reminders").value("email"), "");
    EXPECT_EQ(await(repository.reminderEmail()), std::nullopt);
    // A number in the email field reads as no address, not as the text "5".
    await(store->set("stores/kestrel/due_diligence_config/reminders", {{"email", 5}}));
    EXPECT_EQ(await(repository.reminderEmail()), std::nullopt);
}

} // namespace
