/*
 * Checks how a live session, its lines and its receipt are decoded from variant maps, and what is
 * then derived from them. Reading follows one rule throughout: an absent or null key takes a
 * default, while a present key of the wrong kind throws Error. The time checks pass the current
 * moment in as an argument, so their limits can be tested exactly. The receipt is also written out
 * and read back.
 */
#include "models/pos/pos_live_models.h"

#include "platform/error.h"


#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QVariantMap liveLine(const QString& title, double price, qint64 quantity)
{
    return {{"productTitle", title}, {"variantTitle", "Default Title"}, {"unitPrice", price}, {"quantity", quantity}};
}

// The lines come to 3250 + 480 = 3730, the subtotal, against a sale total of 3000. The document
// has no key for a reduction, so hasReduction has to come from that difference, and it is false
// below where both totals are 1500.
TEST(PosLiveSession, DecodesTheTillsDocumentWithItsDefaults)
{
    // The customer's email stands at two levels, here and in the document itself. Both are kept,
    // in separate fields, and neither replaces the other. The name's markup comes through as plain
    // characters.
    const QVariantMap cart{{"items", QVariantList{liveLine("Gin", 32.5, 1), "not a line", liveLine("Tonic", 1.2, 4)}},
        {"customerName", "Ann <b>Lee</b>"}, {"customerEmail", "ann@example.com"}};
    const QDateTime seen(QDate(2025, 6, 2), QTime(10, 0), Qt::UTC);
    const QVariantMap document{{"status", "payment"}, {"cart", cart}, {"subtotalPence", 3730},
        {"saleTotalPence", 3000.9}, {"paymentStage", "processing"}, {"paymentMethod", "cash"},
        {"customerEmail", "typed@example.com"}, {"printRequest", QVariantMap{{"id", "req-1"}}},
        {"sessionId", "s-1"}, {"tillName", "Kestrel"}, {"displaySeenAt", seen}};

    const PosLiveSession session = PosLiveSession::fromMap(document);
    EXPECT_EQ(session.status, PosLiveStatus::payment);
    ASSERT_EQ(session.items.size(), 2) << "the text among the lines is skipped, the lines keep their order";
    EXPECT_EQ(session.items[0].productTitle, "Gin");
    EXPECT_EQ(session.items[1].linePence(), 480);
    EXPECT_EQ(session.saleTotalPence, 3000) << "a fraction is cut";
    EXPECT_EQ(session.amountDuePence, 3000) << "without its own amount due, the sale total";
    EXPECT_TRUE(session.hasReduction);
    EXPECT_EQ(session.customerName, "Ann <b>Lee</b>");
    EXPECT_EQ(session.cartCustomerEmail, "ann@example.com");
    EXPECT_EQ(session.customerEmail, "typed@example.com");
    EXPECT_EQ(session.paymentStage, PosPaymentStage::processing);
    EXPECT_EQ(session.printRequest, (PrintRequest{"req-1", std::nullopt}));
    EXPECT_FALSE(session.receipt);
    EXPECT_EQ(session.displaySeenAt, seen.toLocalTime());

    // An unknown word is not an error: "closed" falls back to idle and "done" to no stage at all.
    // A cart that is no map counts as an empty one.
    const PosLiveSession bare = PosLiveSession::fromMap({{"cart", "not a map"}, {"status", "closed"},
        {"paymentStage", "done"}, {"subtotalPence", 1500}, {"saleTotalPence", 1500}});
    EXPECT_EQ(bare.status, PosLiveStatus::idle);
    EXPECT_TRUE(bare.items.isEmpty());
    EXPECT_FALSE(bare.customerName || bare.cartCustomerEmail || bare.paymentStage);
    EXPECT_FALSE(bare.hasReduction);
    EXPECT_EQ(bare.amountDuePence, 1500);
}

// Each document has a single bad key, some of them nested in the cart or the receipt, and that is
// enough to reject everything. The 1e300 is of the right kind but out of range for a whole number
// of pence.
TEST(PosLiveSession, AKeyOfTheWrongKindFailsTheWholeDocument)
{
    const QVariantList badLines{QVariantMap{{"productTitle", QVariantList{}}}};
    const QVariantMap badLineCart{{"items", badLines}};
    const struct {
        const char* name;
        QVariantMap document;
    } rows[] = {
        {"a number in status", {{"status", 3}}},
        {"text in a total", {{"subtotalPence", "1500"}}},
        {"a text thermal flag", {{"receipt", QVariantMap{{"thermal", "yes"}}}}},
        {"a number as the till name", {{"tillName", 7}}},
        {"a list as a line's title", {{"cart", badLineCart}}},
        {"a total beyond any whole number", {{"amountDuePence", 1e300}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(PosLiveSession::fromMap(row.document), Error);
    }
    EXPECT_NO_THROW(PosLiveSession::fromMap({{"receipt", QVariantMap{{"orderId", QVariant::fromValue(nullptr)}}}}))
        << "null counts as absent";
}

TEST(PosLiveItem, PenceAndTitles)
{
    // 12.5 pence rounds to 13 before it is multiplied, giving 39. Rounding the line's 37.5 instead
    // would give 38.
    PosLiveItem item = PosLiveItem::fromMap({{"productTitle", "Gin"}, {"unitPrice", 0.125}, {"quantity", 3}, {"imageUrl", ""}});
    EXPECT_EQ(item.unitPence(), 13);
    EXPECT_EQ(item.linePence(), 39);
    EXPECT_FALSE(item.imageUrl);
    EXPECT_EQ(PosLiveItem::fromMap({}).quantity, 1);

    // Placeholder and blank variant titles are dropped, and a real one is trimmed before it is
    // joined on.
    const struct {
        const char* variant;
        const char* title;
    } rows[] = {{"Default Title", "Gin"}, {"Custom", "Gin"}, {"   ", "Gin"}, {" 70cl ", "Gin \u2014 70cl"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variant);
        item.variantTitle = row.variant;
        EXPECT_EQ(item.displayTitle(), QString::fromUtf8(row.title));
    }
}

// Both limits are inclusive. A write exactly 60 s old is still fresh and one of 61 s is stale; the
// display counts as connected at 100 s and no longer one millisecond later.
TEST(PosLiveSession, AgeOfTheTillsWriteAndTheDisplaysSignOfLife)
{
    const QDateTime now(QDate(2025, 6, 2), QTime(10, 0));
    PosLiveSession session;
    EXPECT_FALSE(session.isStale(60, now)) << "never stale without a time";
    EXPECT_FALSE(session.displayConnected(now));
    session.updatedAt = now.addSecs(-60);
    EXPECT_FALSE(session.isStale(60, now));
    session.updatedAt = now.addSecs(-61);
    EXPECT_TRUE(session.isStale(60, now));
    session.displaySeenAt = now.addSecs(-100);
    EXPECT_TRUE(session.displayConnected(now));
    session.displaySeenAt = now.addMSecs(-100'001);
    EXPECT_FALSE(session.displayConnected(now));

    // Whole numbers are read as milliseconds since the epoch, not seconds. A QVariant holding a
    // bool would convert to a number, so the type has to be checked before the value is used.
    EXPECT_EQ(readTimestamp(qint64(1'700'000'000'000)), QDateTime::fromMSecsSinceEpoch(1'700'000'000'000));
    EXPECT_FALSE(readTimestamp(true));
    EXPECT_FALSE(readTimestamp("not a time"));
}

TEST(PosLiveReceipt, WritesEveryKeyAndReadsThemBack)
{
    // The figures agree with each other: 1250 plus a tip of 100 is 1350, and 2000 tendered gives
    // 650 change. The sale value is 1350 - 100 + 500 = 1750, the gross the VAT is taken from. A
    // sixth of it is 291.67, kept as 292.
    const PosLiveReceipt receipt{"#1001", std::nullopt, "Cash", std::nullopt, 1250, 100, 1350, 2000, 650, 500,
        VatBreakdown::ofGross(1750), "https://kestrel.example/orders/1", true};
    const QVariantMap json = receipt.toJson();
    EXPECT_EQ(json.size(), 13);
    EXPECT_TRUE(json.value("orderId").isNull()) << "an absent text is written as null";
    EXPECT_EQ(json.value("vat").toMap().value("vatPence"), 292);
    EXPECT_EQ(PosLiveReceipt::fromMap(json), receipt);
    EXPECT_EQ(receipt.saleValuePence(), 1750) << "the charge less the tip, with the gift card's part";
}

TEST(PosLiveReceipt, ABlockWrittenBeforeTheVatWasKeptReadsWithoutIt)
{
    // The gift card and VAT keys are both missing. The first reads as 0, but the second stays
    // absent, so that "not recorded" differs from a VAT of zero.
    const QVariantMap older{{"orderName", "#1001"}, {"paymentMethodLabel", "Cash"}, {"salePence", 1250}, {"tipPence", 0},
        {"totalPence", 1250}, {"tenderedPence", 1250}, {"changePence", 0}, {"thermal", false}};
    const PosLiveReceipt receipt = PosLiveReceipt::fromMap(older);
    EXPECT_EQ(receipt.vat, std::nullopt);
    EXPECT_EQ(receipt.giftCardPence, 0);
    EXPECT_EQ(receipt.totalPence, 1250);
    EXPECT_THROW(PosLiveReceipt::fromMap({{"vat", "20%"}}), Error) << "a present key of another kind is damage";
}

} // namespace
