/*
 * Drives the till's help dialog as a user would meet it, in two cases. The first opens it through
 * showPosScreenHelp, reads the label texts back by object name, then closes it with its button and
 * checks that it is deleted. The second builds the dialog directly in a small size and checks that
 * just the text moves while title, footer and button stay put.
 */
#include "screens/pos/help/pos_screen_help.h"

#include "design/widgets/about_footer.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::pos::PosScreenHelp;

namespace {

QStringList texts(const QWidget* dialog, const char* name)
{
    QStringList out;
    for (const QLabel* label : dialog->findChildren<QLabel*>(name))
        out << label->text();
    return out;
}

} // namespace

TEST(PosScreenHelp, OpensWithTheParagraphAndItsSectionsInOrderAsPlainText)
{
    QWidget till;
    PosScreenHelp* help = pos::showPosScreenHelp(&till);
    EXPECT_TRUE(help->isModal());
    EXPECT_EQ(help->windowTitle(), "Shop POS");
    const QStringList bodies = texts(help, "helpBody");
    // One body more than there are headings: the opening paragraph stands first and has no heading
    // of its own.
    ASSERT_EQ(bodies.size(), 24);
    EXPECT_EQ(bodies.first(),
        "The POS screen is the main till for Kestrel Spirits. Build a cart of products, optionally attach a loyalty "
        "customer, then check out through Stripe Terminal (Tap to Pay or WisePad 3) or cash.");
    const QStringList headings = texts(help, "helpHeading");
    ASSERT_EQ(headings.size(), 23);
    EXPECT_EQ(headings.first(), "POS (new) layout");
    EXPECT_EQ(headings[3], "When a barcode isn't recognised");
    EXPECT_EQ(headings.last(), "Test mode");
    for (const QLabel* heading : help->findChildren<QLabel*>("helpHeading")) {
        EXPECT_TRUE(heading->font().bold());
        EXPECT_EQ(heading->textFormat(), Qt::PlainText);
    }
    for (const QLabel* body : help->findChildren<QLabel*>("helpBody"))
        EXPECT_EQ(body->textFormat(), Qt::PlainText);

    // The sentences hold no line break, so with the bodies joined by one a match must lie within a
    // single body.
    const QString all = bodies.join(u'\n');
    for (const char* sentence : {
             "STAYS on screen until you dismiss it with the × or scan something that does match",
             "It is a stock movement, not a sale — nothing is added to the cart and no money is taken.",
             "Bar items are always taken from the bar's stock, not the shop — so a bar sale (or a mixed shop + bar basket) "
             "goes through even though the shop doesn't hold that stock.",
             "While a discount is applied, each cart line shows a \"£ off\" toggle — tap it to exclude that item from the "
             "discount (a percentage then applies only to the remaining lines; a fixed amount is capped at their total). "
             "Excluded lines are marked \"no discount\".",
             "A \"Recall\" button with a count appears in the cart header when carts are parked — tap it to bring one back "
             "and carry on.",
             "Any tap resets the timer, and it never signs out or sleeps while a card payment is actually being taken.",
         })
        EXPECT_TRUE(all.contains(QString::fromUtf8(sentence))) << sentence;

    QPointer<PosScreenHelp> guard(help);
    auto* gotIt = help->findChild<QPushButton*>("gotItButton");
    ASSERT_NE(gotIt, nullptr);
    EXPECT_EQ(gotIt->text(), "Got it");
    QTest::mouseClick(gotIt, Qt::LeftButton);
    // The dialog's deletion is posted, not done in the click, and no event loop runs here to carry
    // it out; without this the guard would still point at the dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(PosScreenHelp, OnASmallWindowOnlyTheTextScrolls)
{
    QWidget till;
    // Declared after its parent, so it is destroyed first and leaves the parent's list of
    // children; the other way round the parent would delete an object on the stack.
    PosScreenHelp help(&till);
    help.resize(520, 400);
    help.show();
    QCoreApplication::processEvents();
    const auto* scroll = help.findChild<QScrollArea*>("helpContent");
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height());
    EXPECT_EQ(scroll->widget()->width(), 460);
    for (const QWidget* kept : {static_cast<const QWidget*>(help.findChild<QLabel*>("helpTitle")),
             static_cast<const QWidget*>(help.findChild<design::AboutFooter*>()),
             static_cast<const QWidget*>(help.findChild<QPushButton*>("gotItButton"))}) {
        ASSERT_NE(kept, nullptr);
        EXPECT_FALSE(scroll->isAncestorOf(kept));
        EXPECT_TRUE(kept->isVisible());
        // A widget pushed past the edge still counts as visible, so its bottom edge is mapped to
        // the dialog and must lie within the height.
        EXPECT_LE(kept->mapTo(&help, QPoint(0, kept->height())).y(), help.height()) << "in view";
    }
}
