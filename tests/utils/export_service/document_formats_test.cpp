#include "utils/export_service/document_formats.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(DocumentFormats, PlainMoneyAndShortDate)
{
    const struct {
        qint64 pence;
        const char* text;
    } rows[] = {{1250, "£12.50"}, {-1250, "£-12.50"}, {5, "£0.05"}, {-5, "£-0.05"}, {0, "£0.00"},
                {123456789, "£1234567.89"}};
    for (const auto& r : rows)
        EXPECT_EQ(plainMoney(r.pence), QString::fromUtf8(r.text)) << r.pence;
    EXPECT_EQ(shortDate(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
}

} // namespace
