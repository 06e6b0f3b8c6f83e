/*
 * Checks how a customer's product request is stored, changed and ordered in a list. Stored maps
 * are read with defaults for missing or unknown content, and a filled request must survive being
 * written and read. Two further tests cover copyWith when it drops the supplier, and the list
 * order, where status and contact matter before age. The requests for these come from one small
 * helper that sets only the fields sorting and dating depend on.
 */
#include "models/purchasing/customer_request.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// updatedAt starts equal to createdAt, and contacted sets contactedAt to that same time; otherwise
// contactedAt stays empty, which marks a customer still owed a call.
CustomerRequest requestTaken(const QString& id, RequestStatus status, QDateTime created, bool contacted = false)
{
    CustomerRequest r;
    r.id = id;
    r.status = status;
    r.createdAt = created;
    r.updatedAt = created;
    if (contacted)
        r.contactedAt = created;
    return r;
}

} // namespace

TEST(CustomerRequestRecord, MissingTimesNamesAndKeysReadAsTheirDefaults)
{
    // The fixed date a request falls back to when its creation time is missing or unreadable.
    const QDateTime epoch(QDate(2026, 1, 1), QTime(0, 0));
    struct Case {
        const char* what;
        QVariantMap stored;
        QDateTime created;
        QDateTime updated;
        RequestStatus status;
        ContactPreference preference;
    };
    // The second row shows the chain for times: updatedAt falls back to createdAt first, and
    // reaches the fixed date only because createdAt did. The last row shows that a bad time does
    // not disturb valid names beside it.
    const Case cases[] = {
        {"nothing stored", {{"id", "a"}}, epoch, epoch, RequestStatus::noted, ContactPreference::any},
        {"no updatedAt takes createdAt", {{"id", "a"}, {"createdAt", "2025-03-05T10:00:00.000"}},
            QDateTime(QDate(2025, 3, 5), QTime(10, 0)), QDateTime(QDate(2025, 3, 5), QTime(10, 0)),
            RequestStatus::noted, ContactPreference::any},
        {"unknown names", {{"id", "a"}, {"status", "lost"}, {"contactPreference", "pigeon"}}, epoch, epoch,
            RequestStatus::noted, ContactPreference::any},
        {"a time that is no date", {{"id", "a"}, {"createdAt", "yesterday"}, {"status", "arrived"}, {"contactPreference", "doNotCall"}},
            epoch, epoch, RequestStatus::arrived, ContactPreference::doNotCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CustomerRequest r = CustomerRequest::fromMap(c.stored);
        EXPECT_EQ(r.createdAt, c.created);
        EXPECT_EQ(r.updatedAt, c.updated);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.contactPreference, c.preference);
        // No case stores a quantity, so each one must read as a single item wanted.
        EXPECT_EQ(r.qtyWanted, 1);
    }
}

TEST(CustomerRequestRecord, WritesEveryKeyWithNullsAndReadsItBack)
{
    CustomerRequest r = requestTaken("r1", RequestStatus::ordered, QDateTime(QDate(2025, 6, 2), QTime(10, 0)));
    r.productText = "Caol Ila 12";
    // One action without a name and one with, to cover both forms of the by key further down.
    r.actions = {RequestAction{QDateTime(QDate(2025, 6, 3), QTime(9, 0)), std::nullopt, "rang", RequestActionKind::note},
        RequestAction{QDateTime(QDate(2025, 6, 4), QTime(9, 0)), QString("Ann"), "Customer contacted", RequestActionKind::contacted}};
    r.supplierUnitPrice = 45.5;
    r.supplierPackSize = 6;
    const QVariantMap map = r.toMap();
    // The count covers set and unset fields alike, so a newly stored field has to be added here
    // too.
    EXPECT_EQ(map.size(), 33);
    // Unset fields of the request are written as nulls, not left out.
    for (const char* key : {"supplierId", "supplierName", "variantId", "contactedAt", "budget", "matchScore", "takenBy"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(map.contains(key));
        EXPECT_TRUE(map.value(key).isNull());
    }
    const QVariantList actions = map.value("actions").toList();
    // Actions follow the other convention: a missing name leaves the key out.
    EXPECT_FALSE(actions.at(0).toMap().contains("by"));
    EXPECT_EQ(actions.at(1).toMap().value("by"), "Ann");
    EXPECT_EQ(CustomerRequest::fromMap(map), r);
    // A time read back keeps the date and time stored, summer or winter, the same
    // instant as the local time, and writes back as it was.
    for (const char* text : {"2025-07-01T23:30:00.000", "2025-12-01T00:15:00.000"}) {
        SCOPED_TRACE(text);
        QVariantMap stored = map;
        stored["createdAt"] = text;
        stored["updatedAt"] = text;
        const CustomerRequest back = CustomerRequest::fromMap(stored);
        EXPECT_EQ(back.createdAt.toString("yyyy-MM-ddTHH:mm:ss.zzz"), text);
        EXPECT_EQ(back.createdAt, QDateTime::fromString(text, Qt::ISODateWithMs));
        EXPECT_EQ(back.toMap().value("updatedAt"), text);
        // Fourteen calendar days after the stored time must count as 14, for the summer and the
        // winter date alike.
        EXPECT_EQ(back.daysSinceUpdate(QDateTime::fromString(text, Qt::ISODateWithMs).addDays(14)), 14);
    }

    // Numbers come back whichever kind they were stored as.
    QVariantMap floats = map;
    // A double for a whole-number field and an integer for a price: 3.0 must read as 3 and 60 as
    // 60.0.
    floats["qtyWanted"] = 3.0;
    floats["supplierUnitPrice"] = qint64(60);
    const CustomerRequest read = CustomerRequest::fromMap(floats);
    EXPECT_EQ(read.qtyWanted, 3);
    EXPECT_EQ(read.supplierUnitPrice, 60.0);
    // Entries that are not maps are passed over; a wrong kind fails the record.
    floats["actions"] = QVariantList{QVariant("junk"), actions.at(0)};
    // The text entry is dropped and the real action kept, so one remains of two.
    EXPECT_EQ(CustomerRequest::fromMap(floats).actions.size(), 1);
    // Unlike a stray action, a number in a text field is not skipped and the whole read throws.
    floats["customerName"] = qint64(5);
    EXPECT_THROW(CustomerRequest::fromMap(floats), Error);
}

TEST(CustomerRequestRecord, ClearingTheSupplierKeepsOrderByBottle)
{
    CustomerRequest r = requestTaken("r1", RequestStatus::noted, QDateTime(QDate(2025, 6, 2), QTime(10, 0)));
    r.supplierId = "s1";
    r.supplierName = "Ward";
    r.supplierProductId = "row";
    r.supplierUnitPrice = 10;
    r.supplierPackSize = 6;
    r.matchScore = 80;
    r.orderByBottle = true;
    CustomerRequest::Changes clear;
    clear.clearSupplier = true;
    // Set together with clearSupplier to show that clearing wins: the result has no supplier, not
    // s2.
    clear.supplierId = "s2";
    const QDateTime later(QDate(2025, 6, 3), QTime(10, 0));
    const CustomerRequest cleared = r.copyWith(clear, later);
    // The values are joined with "or", so a single one left behind fails the check. Pack size,
    // price and match score belong to the supplier and go with it.
    EXPECT_FALSE(cleared.supplierId || cleared.supplierName || cleared.supplierProductId || cleared.supplierUnitPrice
        || cleared.supplierPackSize || cleared.matchScore);
    EXPECT_TRUE(cleared.orderByBottle);
    // The time comes from the caller, so a copy counts as an update at exactly that moment.
    EXPECT_EQ(cleared.updatedAt, later);
}

TEST(CustomerRequestRecord, SortsOpenFirstThenThoseOwedACallThenByAge)
{
    const QDateTime day(QDate(2025, 6, 1), QTime(9, 0));
    // Input order and age are set against the expected result. The completed request is the oldest
    // yet goes last; "owed" is the newest yet goes first, because it has arrived and nobody has
    // called. The rest go oldest first, and "a" and "b", equal in time, are settled by id.
    const QList<CustomerRequest> sorted = sortCustomerRequests({
        requestTaken("done", RequestStatus::completed, day.addDays(-9)),
        requestTaken("b", RequestStatus::noted, day),
        requestTaken("a", RequestStatus::noted, day),
        requestTaken("told", RequestStatus::arrived, day.addDays(-5), true),
        requestTaken("owed", RequestStatus::arrived, day.addDays(5)),
        requestTaken("old", RequestStatus::ordered, day.addDays(-1)),
    });
    QStringList ids;
    for (const CustomerRequest& r : sorted)
        ids.append(r.id);
    EXPECT_EQ(ids, (QStringList{"owed", "told", "old", "a", "b", "done"}));
}
