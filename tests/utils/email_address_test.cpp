/*
 * Checks that a text passes only as one whole address: a single @ with text before it and a dotted
 * domain after it, and no comma, blank or line break that could bring in a second recipient or
 * mail header.
 */
#include "utils/email_address.h"

#include <gtest/gtest.h>

using namespace ravelin;

TEST(EmailAddress, OnlyOneWholeAddressPasses)
{
    // The last two rows mark the length limit: the domain with its @ is 14 characters, so 240
    // letters make 254 and pass, and 241 make 255 and fail.
    const struct {
        QString text;
        bool one;
    } rows[] = {
        {QStringLiteral("orders@kestrel.co.uk"), true},
        {QStringLiteral("a@b.c"), true},
        {QString(), false},
        {QStringLiteral("orders@kestrel"), false},
        {QStringLiteral("@kestrel.co.uk"), false},
        {QStringLiteral("orders@.uk"), false},
        {QStringLiteral("orders@kestrel.co."), false},
        {QStringLiteral("a@b.c,boss@elsewhere.com"), false},
        {QStringLiteral("a@b.c boss@elsewhere.com"), false},
        {QStringLiteral("a@b.c\nBcc: x@y.z"), false},
        {QStringLiteral("a@@b.c"), false},
        {QString(241, QLatin1Char('a')) + QStringLiteral("@kestrel.co.uk"), false},
        {QString(240, QLatin1Char('a')) + QStringLiteral("@kestrel.co.uk"), true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isOneEmailAddress(row.text), row.one) << row.text.toStdString();
}
