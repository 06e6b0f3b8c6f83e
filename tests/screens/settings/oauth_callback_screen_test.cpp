/*
 * Shows the OAuth callback screen with chosen code, state and error values, and checks the failure
 * text of each combination and the route its button asks for. The text arrives after show(), so
 * both tests wait for it.
 */
#include "screens/settings/oauth_callback_screen.h"
#include "support/wait.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ravelin::screens::OAuthCallbackScreen;
using ravelin::test::processUntil;

namespace {

TEST(OAuthCallbackScreen, EveryLandingEndsInItsFailureText)
{
    struct Row {
        std::optional<QString> code, state, error;
        const char* text;
    };
    // The cases follow the order of precedence: an error wins even with a code and state present,
    // a missing state reads like a missing code, and a full pair fails because no sign-in was
    // begun that "s" could match.
    const Row rows[] = {
        {QString("c"), QString("s"), QString("access_denied"), "Shopify declined access: access_denied"},
        {QString("c"), std::nullopt, std::nullopt, "Invalid callback \u2014 missing authorisation code."},
        {std::nullopt, std::nullopt, std::nullopt, "Invalid callback \u2014 missing authorisation code."},
        {QString("c"), QString("s"), std::nullopt,
            "Authentication failed: Exception: State mismatch \u2014 possible CSRF. Please try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        OAuthCallbackScreen screen(row.code, row.state, row.error);
        screen.show();
        // Still empty right after show(), so the outcome is worked out later, in the event loop.
        EXPECT_TRUE(screen.errorText().isEmpty());
        ASSERT_TRUE(processUntil([&] { return !screen.errorText().isEmpty(); }));
        EXPECT_EQ(screen.errorText(), QString::fromUtf8(row.text));
        // errorText() alone would not prove that the user sees it; a visible label must carry the
        // same text.
        bool shown = false;
        for (QLabel* label : screen.findChildren<QLabel*>())
            shown = shown || (label->isVisible() && label->text() == screen.errorText());
        EXPECT_TRUE(shown);
    }
}

TEST(OAuthCallbackScreen, BackGoesToTheSettings)
{
    OAuthCallbackScreen screen(std::nullopt, std::nullopt, QString("denied"));
    screen.show();
    ASSERT_TRUE(processUntil([&] { return !screen.errorText().isEmpty(); }));
    // The spy is attached after the landing has ended, so it counts only what the click causes.
    QSignalSpy navigated(&screen, &OAuthCallbackScreen::navigate);
    QPushButton* back = screen.findChild<QPushButton*>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), "Back to Settings");
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_EQ(navigated.size(), 1);
    EXPECT_EQ(navigated[0][0].toString(), "/settings");
}

} // namespace
