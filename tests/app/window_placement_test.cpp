/*
 * Checks where the main window opens and how that place survives a restart. The first test feeds
 * screen areas and a saved placement to placeWindow, the second takes WindowPlacement through its
 * text form and back, and the third joins the two with a real widget, a WindowGeometryKeeper and a
 * preferences file. The keeper test runs in two stages that share one Preferences object: the
 * first window has to be moved and its place stored before the second one is opened.
 */
#include "app/window_geometry_keeper.h"
#include "app/window_placement.h"
#include "platform/preferences.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ravelin::app;
using ravelin::test::processUntil;

namespace {

TEST(WindowPlacement, OpensWithinTheScreenAndBackWhereItWasLeft)
{
    // Expected rectangles leave 8 pixels at the left, right and bottom and 32 at the top for the
    // frame. On the till that gives 1280 - 16 = 1264 by 800 - 40 = 760, less than the 1280 × 800
    // design size, so the window opens maximised. The office screen leaves 1904 × 1010, so the
    // design size is centred at x = 8 + (1904 - 1280) / 2 = 320 and y = 32 + (1010 - 800) / 2 =
    // 137.
    const QRect till(0, 0, 1280, 800);
    const QRect tillUnderAPanel(0, 0, 1280, 770);
    const QRect small(0, 0, 1024, 720);
    const QRect office(0, 0, 1920, 1050);
    const QRect second(1920, 0, 1280, 1024);
    const struct {
        const char* name;
        QList<QRect> areas;
        std::optional<WindowPlacement> saved;
        WindowPlacement expected;
    } rows[] = {
        {"a till's screen: maximised, its frame allowed for", {till}, std::nullopt, {QRect(8, 32, 1264, 760), true}},
        {"a till's screen under a panel", {tillUnderAPanel}, std::nullopt, {QRect(8, 32, 1264, 730), true}},
        {"a small screen", {small}, std::nullopt, {QRect(8, 32, 1008, 680), true}},
        {"a larger screen: the design size in the middle", {office}, std::nullopt, {QRect(320, 137, 1280, 800), false}},
        {"no screen known", {}, std::nullopt, {QRect(0, 0, 1280, 800), false}},
        {"where it was left", {office}, WindowPlacement{QRect(100, 90, 1100, 700), false},
            {QRect(100, 90, 1100, 700), false}},
        {"left maximised", {till}, WindowPlacement{QRect(8, 32, 1264, 760), true}, {QRect(8, 32, 1264, 760), true}},
        {"left larger than the screen now is: made to fit it", {till}, WindowPlacement{QRect(0, 0, 1900, 1000), false},
            {QRect(8, 32, 1264, 760), false}},
        {"left partly off the screen: moved onto it", {office}, WindowPlacement{QRect(1500, 900, 1280, 800), false},
            {QRect(632, 242, 1280, 800), false}},
        {"left on the second screen", {office, second}, WindowPlacement{QRect(2000, 100, 1000, 700), false},
            {QRect(2000, 100, 1000, 700), false}},
        {"left on a screen that is gone", {office}, WindowPlacement{QRect(2000, 100, 1000, 700), false},
            {QRect(320, 137, 1280, 800), false}},
        {"too little of it left on the screen to grab", {office}, WindowPlacement{QRect(1800, 100, 1000, 700), false},
            {QRect(320, 137, 1280, 800), false}},
    };
    // Moving a window back keeps its size. The one saved at (1500, 900) ends with its right edge
    // at 1920 - 8 and its bottom edge at 1050 - 8, so it starts at 1912 - 1280 = 632 and 1042 -
    // 800 = 242.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(placeWindow(row.areas, row.saved), row.expected);
    }
}

TEST(WindowPlacement, IsKeptAsTextAndOnlyItsOwnTextReadsBack)
{
    // A negative position is valid, since a window may start left of the main screen, while a zero
    // or negative size must be refused below.
    for (const WindowPlacement& placement :
        {WindowPlacement{QRect(-20, 30, 1280, 800), false}, WindowPlacement{QRect(8, 32, 1264, 760), true}}) {
        SCOPED_TRACE(placement.toText().toStdString());
        EXPECT_EQ(WindowPlacement::fromText(placement.toText()), placement);
    }
    EXPECT_EQ((WindowPlacement{QRect(8, 32, 1264, 760), true}.toText()), "8,32,1264,760,maximised");
    // These cover too few fields, a fifth field that is not the word "maximised", a field that is
    // not a number, and sizes of zero or less.
    for (const char* text : {"", "1,2,3", "1,2,3,4,5", "a,2,3,4", "1,2,0,4", "1,2,3,-4", "1,2,3,4,minimised"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(WindowPlacement::fromText(QString::fromLatin1(text)), std::nullopt);
    }
}

// The test process's screen is a till's 1280 × 800.
TEST(WindowGeometryKeeper, OpensMaximisedOnATillAndWhereItWasLeftNextTime)
{
    QTemporaryDir dir;
    const auto prefs = std::make_shared<ravelin::platform::Preferences>(dir.filePath("prefs.ini"));
    const QRect left(100, 90, 900, 600);
    {
        // The window is declared before its keeper, so the keeper, which is given a reference to
        // it, is destroyed first.
        QWidget window;
        WindowGeometryKeeper keeper(window, prefs);
        keeper.show();
        EXPECT_TRUE(window.isMaximized());
        // The window leaves the maximised state before it gets its new geometry, so the stored
        // text has four numbers and no "maximised".
        window.showNormal();
        window.setGeometry(left);
        // The preference may be written some time after the move, so the test runs events until
        // the text appears.
        EXPECT_TRUE(processUntil([&] { return prefs->getString(WindowGeometryKeeper::kPreference) == "100,90,900,600"; }));
    }
    QWidget window;
    WindowGeometryKeeper keeper(window, prefs);
    keeper.show();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.geometry(), left);
}

} // namespace
