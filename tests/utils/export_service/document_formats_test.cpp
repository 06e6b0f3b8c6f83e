/*
 * Checks that a date prints as day/month/year with leading zeros.
 */
#include "utils/export_service/document_formats.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(DocumentFormats, ShortDate)
{
    EXPECT_EQ(shortDate(QDate(2026, 3, 7)), QStringLiteral("07/03/2026"));
}

} // namespace
