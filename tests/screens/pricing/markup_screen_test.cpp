/*
 * Checks the markup calculator: typing a cost fills three standard cards, and typing a markup as
 * well brings up a custom one. A card is read into a small record of its texts so that a whole
 * card can be compared at once, and the fields are edited by key presses so that the screen
 * recalculates as it would for a user. Further tests cover what the fields accept, the route and
 * the help dialog.
 */
#include "screens/pricing/markup_screen.h"

#include "navigation/router.h"
#include "providers/area_registry.h"
#include "registry/application_areas.h"
#include "screens/shell/screen_registry.h"
#include "state/provider_container.h"
#include "widgets/page_header.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::pricing::MarkupCard;
using ravelin::pricing::MarkupScreen;

namespace {

struct Shown {
    QString pill;
    QString incVat;
    QString exVat;
    QString vat;
    QString profit;

    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument lookup and uses it to print the texts when a comparison fails.
void PrintTo(const Shown& s, std::ostream* os)
{
    *os << (s.pill + " " + s.incVat + " " + s.exVat + " " + s.vat + " " + s.profit).toStdString();
}

// With the details hidden, the last three texts stay empty. Comparing with a record of just a pill
// and a price therefore also checks that no details are on view.
Shown shown(const MarkupCard* card, const QWidget* screen)
{
    if (!card->details()->isVisibleTo(screen))
        return {card->pill()->text(), card->incVat()->text()};
    return {card->pill()->text(), card->incVat()->text(), card->exVat()->text(), card->vat()->text(),
        card->profit()->text()};
}

// Clears the field with a key press, so an empty text leaves it empty and still counts as an edit.
void retype(QLineEdit* field, const QString& text)
{
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

TEST(MarkupScreen, EachKeystrokeWorksOutTheStandardAndCustomCards)
{
    MarkupScreen screen;
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_TRUE(screen.costField()->hasFocus());
    EXPECT_EQ(screen.header()->title(), "Markup Calculator");
    const QList<MarkupCard*>& cards = screen.standardCards();
    ASSERT_EQ(cards.size(), 3);

    // No cost, a lone point or 0: a dash on every card, no details and no custom card.
    for (const QString& cost : {QString(), QString("."), QString("0")}) {
        SCOPED_TRACE(cost.toStdString());
        retype(screen.costField(), cost);
        // A markup is typed too, to show that the custom card needs a usable cost and not just a
        // markup. It is cleared again at the end of the pass so that the next one starts alike.
        QTest::keyClicks(screen.markupField(), "5");
        EXPECT_EQ(shown(cards[0], &screen), (Shown{"10%", "\u2014"}));
        EXPECT_EQ(shown(cards[2], &screen), (Shown{"30%", "\u2014"}));
        EXPECT_FALSE(screen.customCard()->isVisibleTo(&screen));
        retype(screen.markupField(), QString());
    }

    retype(screen.costField(), "10");
    // At 10 % the net price is 10.00 + 1.00 = 11.00, VAT at 20 % adds 2.20, and the price with VAT
    // is 13.20.
    EXPECT_EQ(shown(cards[0], &screen), (Shown{"10%", "£13.20", "£11.00", "£2.20", "£1.00"}));
    EXPECT_EQ(shown(cards[1], &screen), (Shown{"20%", "£14.40", "£12.00", "£2.40", "£2.00"}));
    EXPECT_EQ(shown(cards[2], &screen), (Shown{"30%", "£15.60", "£13.00", "£2.60", "£3.00"}));
    EXPECT_FALSE(screen.customCard()->isVisibleTo(&screen));

    retype(screen.costField(), "8");
    // A markup of 0 is valid although a cost of 0 is not: the net price stays 8.00, VAT is 1.60
    // and the profit is nothing.
    QTest::keyClicks(screen.markupField(), "0");
    ASSERT_TRUE(screen.customCard()->isVisibleTo(&screen));
    EXPECT_EQ(shown(screen.customCard(), &screen), (Shown{"0%", "£9.60", "£8.00", "£1.60", "£0.00"}));
    retype(screen.markupField(), "12.5");
    EXPECT_EQ(shown(screen.customCard(), &screen).pill, "12.5%");
    retype(screen.markupField(), "15");
    EXPECT_EQ(shown(screen.customCard(), &screen).pill, "15%");

    // A thousand pounds and more, without a thousands separator.
    retype(screen.costField(), "1500");
    EXPECT_EQ(shown(cards[0], &screen), (Shown{"10%", "£1980.00", "£1650.00", "£330.00", "£150.00"}));
}

TEST(MarkupScreen, FieldsTakeDigitsOnePointAndTwoDecimals)
{
    MarkupScreen screen;
    // Refused characters are dropped one by one and the rest still go in, so 1e3 becomes 13 and -5
    // becomes 5.
    const struct {
        const char* before;
        const char* typed;
        const char* after;
    } cases[] = {
        {"12.34", "5", "12.34"},
        {"12.3", ".", "12.3"},
        {"", "a", ""},
        {"", "1e3", "13"},
        {"", "-5", "5"},
        {"", ".50", ".50"},
    };
    for (QLineEdit* field : {screen.costField(), screen.markupField()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
            field->setText(QString::fromUtf8(c.before));
            // Moves the cursor to the end without selecting, so the typed text is added and does
            // not replace what is there.
            field->end(false);
            QTest::keyClicks(field, QString::fromUtf8(c.typed));
            EXPECT_EQ(field->text(), QString::fromUtf8(c.after));
        }
    }
}

TEST(MarkupScreen, TheShellOpensItAtItsRoute)
{
    state::ProviderContainer container;
    const auto areas = applicationAreas();
    navigation::Router router(routeTableOf(areas));
    // Declared after the container and the router it is built with, so it is destroyed before
    // them.
    std::unique_ptr<QWidget> built(shell::buildScreen(areas->routes(), "/markup", "tab-1", container, router));
    EXPECT_NE(qobject_cast<MarkupScreen*>(built.get()), nullptr);
}

TEST(MarkupScreen, HelpExplainsMarkups)
{
    MarkupScreen screen;
    QToolButton* help = screen.header()->helpButton();
    EXPECT_EQ(help->toolTip(), "Help");
    help->click();
    auto* dialog = screen.findChild<QDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Pricing Markup");
    QStringList headings;
    for (const QLabel* heading : dialog->findChildren<QLabel*>("helpHeading"))
        headings.append(heading->text());
    EXPECT_EQ(headings, (QStringList{"Purpose", "Markup Rules", "Applying Markups"}));
    dialog->close();
}

} // namespace
