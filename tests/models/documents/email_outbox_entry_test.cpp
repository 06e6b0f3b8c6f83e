/*
 * Checks the record of an outgoing email and the helpers around it. Stored names are turned into
 * status and category values, ids are built from business references, and whole records are read
 * from document fields. Missing or null fields take defaults, while fields of the wrong kind fail
 * the read. Subjects are reduced to a single line before they are stored.
 */
#include "models/documents/email_outbox_entry.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"


#include <gtest/gtest.h>

using namespace ravelin;
using namespace Qt::StringLiterals;

TEST(EmailOutboxEntry, StoredNamesReadBackExactly)
{
    EXPECT_EQ(emailStatusFromWire(u"failed_permanent"_s), EmailStatus::failedPermanent);
    // Matching is case-sensitive, and unknown, empty or absent text falls back to queued.
    for (const std::optional<QString>& text : {std::optional<QString>(u"SENT"_s), std::optional<QString>(u""_s),
             std::optional<QString>()})
        EXPECT_EQ(emailStatusFromWire(text), EmailStatus::queued);
    EXPECT_EQ(emailCategoryFromWire(u"internal_report"_s), EmailCategory::internalReport);
    // An unknown category stays empty, since guessing one would also give a wrong lawful basis.
    EXPECT_EQ(emailCategoryFromWire(u"report"_s), std::nullopt);
    EXPECT_EQ(lawfulBasis(EmailCategory::giftCard), u"contract"_s);
    EXPECT_EQ(lawfulBasis(EmailCategory::supplierPo), u"legitimate_interest"_s);
}

TEST(EmailOutboxEntry, IdsAreMadeOfSlugsOfTheReference)
{
    struct Row {
        QString id;
        QString expected;
    };
    // Other characters than letters, digits, '-' and '_' become one '_' per run, so "://" gives a
    // single one, and a leading run is dropped: "#1001" gives "1001". An underscore already
    // present is kept, so "x_ y" has two. supplierPo() takes the reference first but writes it
    // last, after supplier and date.
    const std::vector<Row> rows{
        {EmailIds::posReceipt(u"#1001"_s), u"pos_receipt__1001"_s},
        {EmailIds::vatReceipt(u"gid://shopify/Order/55"_s), u"vat_receipt__gid_shopify_Order_55"_s},
        {EmailIds::giftCard(u"a - b"_s), u"gift_card__a_-_b"_s},
        {EmailIds::giftCard(u"x_ y"_s), u"gift_card__x__y"_s},
        {EmailIds::posReceipt(u"£££"_s), u"pos_receipt__"_s},
        {EmailIds::supplierPo(u"4_12_310"_s, QDate(2025, 3, 7), u"sup/9"_s), u"supplier_po__sup_9__20250307__4_12_310"_s},
        {EmailIds::internalReport(u"sales_day_week"_s, u"1741348800000"_s),
         u"internal_report__sales_day_week__1741348800000"_s},
        {EmailIds::resend(u"pos_receipt__1001"_s, 2), u"pos_receipt__1001__r2"_s},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.id, row.expected);
}

TEST(EmailOutboxEntry, ARecordReadsWithItsDefaultsAndBothKindsOfTime)
{
    const QDateTime stamp(QDate(2025, 3, 7), QTime(14, 5), Qt::UTC);
    // Status and subject are missing, attempts is a fraction that is cut from 2.7 to 2, and the
    // times come as a date value, as readable text and as unreadable text.
    const EmailOutboxEntry entry = EmailOutboxEntry::fromJson(u"e1"_s,
        {{u"category"_s, u"gift_card"_s}, {u"to"_s, QVariantList{u"a@example.com"_s, u"b@example.com"_s}},
            {u"attempts"_s, 2.7}, {u"createdAt"_s, stamp}, {u"sentAt"_s, u"2025-03-07T14:06:00Z"_s},
            {u"openedAt"_s, u"not a time"_s}, {u"relatedType"_s, ravelin::platform::FieldValue::null()}});
    EXPECT_EQ(entry.category, EmailCategory::giftCard);
    EXPECT_EQ(entry.status, EmailStatus::queued);
    EXPECT_EQ(entry.attempts, 2);
    EXPECT_EQ(entry.subject, QString());
    EXPECT_EQ(entry.recipientLabel(), u"2 recipients"_s);
    ASSERT_TRUE(entry.createdAt);
    // Date-times compare as instants, so this holds although the value was converted to local
    // time. The spec is therefore checked separately.
    EXPECT_EQ(*entry.createdAt, stamp);
    EXPECT_EQ(entry.createdAt->timeSpec(), Qt::LocalTime);
    ASSERT_TRUE(entry.sentAt);
    // Time given as text keeps its UTC zone, so the clock time below is the same on any machine.
    EXPECT_EQ(entry.sentAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(entry.sentAt->time(), QTime(14, 6));
    // An unreadable time is treated as absent and does not fail the read.
    EXPECT_FALSE(entry.openedAt);
    EXPECT_FALSE(entry.relatedType);

    const EmailOutboxEntry fresh = EmailOutboxEntry::fromJson(
        u"e2"_s, {{u"to"_s, QVariantList{u"a@example.com"_s}}, {u"createdAt"_s, ravelin::platform::FieldValue::null()}});
    EXPECT_FALSE(fresh.createdAt) << "a server time still pending";
    EXPECT_EQ(fresh.recipientLabel(), u"a@example.com"_s);
    EXPECT_EQ(EmailOutboxEntry::fromJson(u"e3"_s, {}).recipientLabel(), u"0 recipients"_s);
}

TEST(EmailOutboxEntry, AFieldOfTheWrongKindFailsTheRead)
{
    // One field per map, so firstKey() names the failing case. The text "3" is not converted to a
    // number, and a single address is not taken as a list.
    const std::vector<QVariantMap> rows{
        {{u"to"_s, u"a@example.com"_s}},
        {{u"to"_s, QVariantList{1}}},
        {{u"subject"_s, 5}},
        {{u"status"_s, true}},
        {{u"attempts"_s, u"3"_s}},
    };
    for (const QVariantMap& data : rows)
        EXPECT_THROW(EmailOutboxEntry::fromJson(u"e"_s, data), ravelin::Error) << data.firstKey().toStdString();
}

TEST(EmailOutboxEntry, ASubjectIsStoredAsOneLine)
{
    struct Row {
        QString given;
        QString stored;
    };
    // A run of line breaks or control characters becomes one space, so "\r\n" gives one, and a
    // line break cannot start a new mail header such as Bcc. Nothing is trimmed: "\n\nReceipt"
    // keeps a leading space. Ordinary double spaces and accented letters stay as they are.
    const std::vector<Row> rows{
        {u"Your receipt"_s, u"Your receipt"_s},
        {u"Your receipt\nBcc: x@example.com"_s, u"Your receipt Bcc: x@example.com"_s},
        {u"Your\r\nreceipt"_s, u"Your receipt"_s},
        {u"a\rb\tc\u000bd\u000ce"_s, u"a b c d e"_s},
        {u"Line\u2028Paragraph\u2029end\u0085"_s, u"Line Paragraph end "_s},
        {u"\n\nReceipt"_s, u" Receipt"_s},
        {u"Zero\u0000byte\u007f"_s, u"Zero byte "_s},
        {u"Caf\u00e9 \u2014 two  spaces kept"_s, u"Caf\u00e9 \u2014 two  spaces kept"_s},
        {QString(), QString()},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EmailOutboxEntry::storedSubject(row.given), row.stored) << row.given.toStdString();
}
