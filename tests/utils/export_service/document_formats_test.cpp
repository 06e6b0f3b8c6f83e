#include "utils/export_service/document_formats.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(DocumentFormats, ShortDate)
{
    EXPECT_EQ(shortDate(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
}

TEST(DocumentFormats, NumbersStampsAndItemLabels)
{
    EXPECT_EQ(shortDateTime(QDateTime(QDate(2026, 3, 7), QTime(9, 5))), QStringLiteral("07/03/2026 09:05"));
    EXPECT_EQ(fileStamp(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4))), QStringLiteral("20260307_090504"));
    EXPECT_EQ(fileDay(QDate(2026, 3, 7)), QStringLiteral("20260307"));
    EXPECT_EQ(isoDay(QDate(2026, 3, 7)), QStringLiteral("2026-03-07"));
    EXPECT_EQ(groupedWhole(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(groupedWhole(-5), QStringLiteral("-5"));
    EXPECT_EQ(signedWhole(0), QStringLiteral("+0"));
    EXPECT_EQ(signedWhole(2), QStringLiteral("+2"));
    EXPECT_EQ(signedWhole(-3), QStringLiteral("-3"));
    EXPECT_EQ(itemLabel("Gin", "Default Title"), QStringLiteral("Gin"));
    EXPECT_EQ(itemLabel("Gin", ""), QStringLiteral("Gin"));
    EXPECT_EQ(itemLabel("Gin", "70cl"), QStringLiteral("Gin \u2014 70cl"));
}

} // namespace
