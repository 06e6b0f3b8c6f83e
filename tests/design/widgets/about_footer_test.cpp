/*
 * Checks the text of the footer's version line and that each click on its label reaches the
 * callback.
 */
#include "design/widgets/about_footer.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(AboutFooter, TheVersionLineAndItsTap)
{
    EXPECT_EQ(design::AboutFooter::versionLine("1.4.2", "40"), "Version 1.4.2  •  Build 40");
    EXPECT_EQ(design::AboutFooter::versionLine("1.4.2", ""), "Version 1.4.2");

    int taps = 0;
    design::AboutFooter footer(QString(), [&] { ++taps; });
    ASSERT_NE(footer.versionLabel(), nullptr);
    QTest::mouseClick(footer.versionLabel(), Qt::LeftButton);
    QTest::mouseClick(footer.versionLabel(), Qt::LeftButton);
    EXPECT_EQ(taps, 2);
    // Without a callback a click must simply do nothing; the test passes if it returns.
    design::AboutFooter withoutTap{QString()};
    QTest::mouseClick(withoutTap.versionLabel(), Qt::LeftButton);
}

} // namespace
