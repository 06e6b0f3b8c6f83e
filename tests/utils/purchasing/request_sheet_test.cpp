#include "utils/purchasing/request_sheet.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QString kSheetHeader = "Sales\tDate\tProduct / enquiry\tNotes\tPrice\tStatus\tName\tContact\tEmail\tAction taken";

QString sheetRow(const QString& date, const QString& product, const QString& status = {}, const QString& price = {})
{
    return QStringList{"Ann", date, product, "", price, status, "Bob", "0777 123", "", ""}.join('\t');
}

} // namespace

TEST(RequestSheet, ReadsDayMonthYearDatesOnly)
{
    struct Case {
        const char* text;
        std::optional<QDate> date;
    };
    const Case cases[] = {
        {"05/03/25", QDate(2025, 3, 5)},
        {"5.3.2025", QDate(2025, 3, 5)},
        {"5-3/25", QDate(2025, 3, 5)},
        {" 5/3/125 ", QDate(125, 3, 5)},
        {"31/02/2025", std::nullopt},
        {"2025-03-05", std::nullopt},
        {"5 March 2025", std::nullopt},
        {"13/13/25", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSheetDate(c.text), c.date);
    }
}

TEST(RequestSheet, StatusWordsGiveStatusContactAndLongTerm)
{
    struct Case {
        const char* text;
        SheetStatus status;
    };
    const Case cases[] = {
        {"", {false, false, RequestStatus::noted}},
        {"Contacted 12/4", {true, false, RequestStatus::completed}},
        {"Long term", {false, true, RequestStatus::noted}},
        {"Long-term", {false, false, RequestStatus::noted}},
        {"Not ordered yet", {false, false, RequestStatus::noted}},
        {"Ordered", {false, false, RequestStatus::ordered}},
        {"Back in stock", {false, false, RequestStatus::arrived}},
        {"Cancelled - found elsewhere", {false, false, RequestStatus::cancelled}},
        {"Unavailable", {false, false, RequestStatus::unavailable}},
        {"complete", {false, false, RequestStatus::completed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSheetStatus(QString(c.text)), c.status);
    }
    EXPECT_EQ(parseSheetStatus(std::nullopt), SheetStatus{});
}

TEST(RequestSheet, RowsBecomeRequestsDatedLongTermAndPriced)
{
    const QDateTime now(QDate(2025, 8, 31), QTime(15, 0));
    const QString text = QStringList{kSheetHeader, sheetRow("02/03/2025", "Old one"), "", sheetRow("03/03/2025", "Lagavulin 16", "Contacted 12/4", "£1,250.00"),
        sheetRow("31/02/2025", "Bad date", "", "TBC"), "Ann\t\t\tnote only", sheetRow("01/08/25", "Long", "Long term"),
        "\t05/08/25\tJust product", sheetRow("06/08/25", "Comma price", "", "12,50")}.join('\n');
    const RequestSheetParse parse = parseRequestSheet(text, now);
    ASSERT_EQ(parse.requests.size(), 5);
    EXPECT_EQ(parse.skipped,
        (QList<SkippedSheetRow>{{"no product text", 5},
            {"price \"12,50\" is not an amount: a comma may only separate thousands, in groups of three before the point "
             "(1,250.00).",
                8}}))
        << "a decimal comma is never read as £1,250.00";

    const CustomerRequest& old = parse.requests.at(0);
    EXPECT_TRUE(old.longTerm);
    EXPECT_EQ(old.createdAt, QDateTime(QDate(2025, 3, 2), QTime(0, 0)));

    const CustomerRequest& contacted = parse.requests.at(1);
    EXPECT_FALSE(contacted.longTerm);
    EXPECT_EQ(contacted.status, RequestStatus::completed);
    EXPECT_EQ(contacted.contactedAt, QDateTime(QDate(2025, 3, 3), QTime(0, 0)));
    EXPECT_EQ(contacted.priceQuoted, 1250.0);
    EXPECT_EQ(contacted.customerPhone, "0777 123");
    EXPECT_EQ(contacted.takenBy, "Ann");

    const CustomerRequest& undated = parse.requests.at(2);
    EXPECT_TRUE(undated.longTerm);
    EXPECT_EQ(undated.createdAt, now);
    EXPECT_FALSE(undated.priceQuoted);

    EXPECT_TRUE(parse.requests.at(3).longTerm);
    const CustomerRequest& bare = parse.requests.at(4);
    EXPECT_EQ(bare.status, RequestStatus::noted);
    EXPECT_EQ(bare.customerName, "");
    EXPECT_EQ(bare.qtyWanted, 1);
    EXPECT_FALSE(bare.takenBy);
}

TEST(RequestSheet, TheSameRowAlwaysMakesTheSameIdAndTheHeaderAloneNothing)
{
    const QDateTime now(QDate(2025, 8, 31), QTime(15, 0));
    const QString text = kSheetHeader + "\n" + sheetRow("05/08/25", "Talisker 10") + "\n" + sheetRow("05/08/25", "Talisker 18");
    const RequestSheetParse first = parseRequestSheet(text, now);
    const RequestSheetParse again = parseRequestSheet(text, now.addDays(3));
    ASSERT_EQ(first.requests.size(), 2);
    EXPECT_EQ(first.requests.at(0).id, again.requests.at(0).id);
    EXPECT_NE(first.requests.at(0).id, first.requests.at(1).id);

    const RequestSheetParse header = parseRequestSheet(kSheetHeader, now);
    EXPECT_TRUE(header.requests.isEmpty());
    EXPECT_TRUE(header.skipped.isEmpty());
}

TEST(RequestSheet, TheActionTakenBecomesOneNoteBySales)
{
    const QString row = QStringList{"Ann", "05/08/25", "Talisker", "", "", "", "Bob", "", "", "left a message"}.join('\t');
    const RequestSheetParse parse = parseRequestSheet(kSheetHeader + "\n" + row, QDateTime(QDate(2025, 8, 31), QTime(15, 0)));
    ASSERT_EQ(parse.requests.size(), 1);
    EXPECT_EQ(parse.requests.at(0).actions,
        (QList<RequestAction>{{QDateTime(QDate(2025, 8, 5), QTime(0, 0)), QString("Ann"), "left a message", RequestActionKind::note}}));
}
