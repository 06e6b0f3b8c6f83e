#include "models/pos/pos_payment.h"
#include "navigation/page_context.h"
#include "navigation/route_declaration.h"
#include "navigation/router.h"
#include "navigation/routes.h"
#include "screens/pos/help/tip_selection_help.h"
#include "screens/pos/till_screen_fixture.h"
#include "utils/pos/tip_selection.h"
#include "screens/pos/tip_selection_screen.h"
#include "support/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::processFor;

namespace {

QList<qint64> amounts(const QList<TipOption>& options)
{
    QList<qint64> out;
    for (const TipOption& option : options)
        out.append(option.amountPence);
    return out;
}

TEST(TipSelection, PresetsOnTheBase)
{
    struct Row {
        const char* name;
        qint64 base;
        QList<qint64> tips; // no tip, round up to £1 and £5, 5 %, 10 %, 12.5 %
    };
    const std::vector<Row> rows = {
        {"ordinary sale, halves round away from zero", 2145, {0, 55, 355, 107, 215, 268}},
        {"a multiple gets a whole step", 2000, {0, 100, 500, 100, 200, 250}},
        {"a penny short of both steps", 1999, {0, 1, 1, 100, 200, 250}},
        {"nothing to pay", 0, {0, 100, 500, 0, 0, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(amounts(TipSelection{.basePence = row.base}.options()), row.tips) << row.name;
}

TEST(TipSelection, OptionTextsAndSelection)
{
    const QList<TipOption> options = TipSelection{.basePence = 2145}.options();
    EXPECT_EQ(options[0], (TipOption{"No tip", 0, "Total £21.45"}));
    EXPECT_EQ(options[2], (TipOption{"Round up to £5", 355, "Tip £3.55  ·  £25.00 total"}));
    EXPECT_EQ(options[5].label, "12.5%");

    // Equal amounts light up together: both round-ups on 1999, "No tip" and every
    // percentage on 0.
    TipSelection pennyShort{.basePence = 1999};
    pennyShort.choosePreset(pennyShort.options()[2].amountPence);
    QList<bool> lit;
    for (const TipOption& option : pennyShort.options())
        lit.append(pennyShort.isSelected(option));
    EXPECT_EQ(lit, (QList<bool>{false, true, true, false, false, false}));
    const TipSelection free{.basePence = 0};
    lit.clear();
    for (const TipOption& option : free.options())
        lit.append(free.isSelected(option));
    EXPECT_EQ(lit, (QList<bool>{true, false, false, true, true, true}));
}

TEST(TipSelection, CustomFigures)
{
    struct Row {
        const char* name;
        bool inPercent;
        QString text;
        qint64 tip;
        bool canProceed;
        QString button;
    };
    const std::vector<Row> rows = {
        {"pounds", false, "2.50", 250, true, "Continue  ·  £23.95"},
        {"percent of the base", true, "15", 322, true, "Continue  ·  £24.67"},
        {"empty", false, "", 0, false, "No tip  ·  Continue"},
        {"zero", false, "0", 0, true, "No tip  ·  Continue"},
        {"a lone point", false, ".", 0, false, "No tip  ·  Continue"},
        {"a trailing point", false, "3.", 300, true, "Continue  ·  £24.45"},
        {"a leading point", true, ".5", 11, true, "Continue  ·  £21.56"},
        {"the most in pounds", false, "1000000", 100000000, true, "Continue  ·  £1000021.45"},
        {"above the most in pounds", false, "1000000.01", 0, false, "No tip  ·  Continue"},
        {"a percentage whose tip is above the most", true, "9999999", 0, false, "No tip  ·  Continue"},
    };
    for (const Row& row : rows) {
        TipSelection selection{.basePence = 2145, .presetTipPence = 215};
        selection.chooseCustom();
        selection.setCustomInPercent(row.inPercent);
        selection.customText = row.text;
        EXPECT_EQ(selection.currentTipPence(), row.tip) << row.name;
        EXPECT_EQ(selection.canProceed(), row.canProceed) << row.name;
        EXPECT_EQ(selection.proceedLabel(), row.button) << row.name;
    }

    TipSelection refused{.basePence = 2145, .customMode = true, .customText = "."};
    EXPECT_EQ(refused.customReading().refusal, "Not an amount — type pounds and pence, such as 12.50.");
    refused.customText = "";
    EXPECT_TRUE(refused.customReading().isEmpty()) << "an empty field is no refusal, only no way on";
    refused.customText = "1000000.01";
    EXPECT_EQ(refused.customReading().refusal, "Too large — the till takes at most £1,000,000.00.");
}

TEST(TipSelection, TheCustomFieldKeepsAnAmountsLeadingRun)
{
    const std::vector<std::pair<QString, QString>> rows = {
        {"2.505", "2.50"}, {"12abc", "12"}, {"1.2.3", "1.2"}, {"-5", ""}, {".5", ".5"}, {"1e5", "1"}, {"٣", ""},
        {"12345678", "1234567"}, {"99999999999999999999.99", "9999999"}, {"1234567.891", "1234567.89"}};
    for (const auto& [typed, kept] : rows)
        EXPECT_EQ(TipSelection::keptCustomText(typed), kept) << typed.toStdString();
}

class TipScreen : public test::TillScreenFixture {
protected:
    void SetUp() override
    {
        TillScreenFixture::SetUp();
        startTill();
        routeSignedIn();
        router.go("/pos/tip");
        QObject::connect(&router, &navigation::Router::locationChanged, &router,
            [this](const QString& location, const QVariant& arguments) {
                opened.append(location);
                handedOn = arguments.canConvert<PosPaymentArgs>() ? std::optional(arguments.value<PosPaymentArgs>())
                                                                   : std::nullopt;
            });
    }
    QWidget* build(const QVariant& arguments)
    {
        const std::optional<navigation::RouteMatch> match = navigation::matchRoute(router.routes(), "/pos/tip");
        page.reset(match->route->builder({*match, arguments, *container, router}));
        page->resize(800, 700);
        page->show();
        return page.get();
    }
    TipSelectionScreen* open(const PosPaymentArgs& args)
    {
        return qobject_cast<TipSelectionScreen*>(build(QVariant::fromValue(args)));
    }
    static bool shown(const QWidget* widget) { return widget->isVisibleTo(widget->window()); }

    std::unique_ptr<QWidget> page;
    QStringList opened;
    std::optional<PosPaymentArgs> handedOn;
};

// Sale value 2145 with a gift card applied, which this page leaves to the payment.
const PosPaymentArgs kSale{.clearCart = true,
    .subtotalPence = 2645,
    .customerName = "Ann Lee",
    .reductionPence = 500,
    .reductionLabel = "Discount",
    .giftCardId = "gid://shopify/GiftCard/1",
    .giftCardPence = 1000,
    .giftCardLast4 = "ABCD"};

TEST_F(TipScreen, ACustomerChoosesAndThePageHandsTheTipOn)
{
    TipSelectionScreen* screen = open(kSale);
    ASSERT_NE(screen, nullptr);
    const QList<TipCard*>& cards = screen->cards();
    ASSERT_EQ(cards.size(), 7);
    EXPECT_EQ(cards.last()->label(), "Custom");
    EXPECT_EQ(cards.last()->subLine(), "Enter your own");
    EXPECT_TRUE(cards[0]->isSelected());
    EXPECT_FALSE(shown(screen->gratuityAmount()));
    EXPECT_EQ(screen->totalToCharge()->text(), "£21.45") << "the gift card is not taken off here";
    EXPECT_EQ(screen->proceedButton()->text(), "No tip  ·  Continue");

    // 10 %, then Custom with nothing typed: no gratuity and no way on.
    QTest::mouseClick(cards[4], Qt::LeftButton);
    EXPECT_TRUE(shown(screen->gratuityAmount()));
    EXPECT_EQ(screen->gratuityAmount()->text(), "£2.15");
    EXPECT_EQ(screen->totalToCharge()->text(), "£23.60");
    QTest::mouseClick(cards.last(), Qt::LeftButton);
    EXPECT_TRUE(cards.last()->isSelected());
    EXPECT_FALSE(cards[4]->isSelected());
    ASSERT_TRUE(shown(screen->customField()));
    EXPECT_FALSE(shown(screen->gratuityAmount()));
    EXPECT_FALSE(screen->proceedButton()->isEnabled());

    // A third decimal cannot be typed; switching to percent empties the field.
    QTest::keyClicks(screen->customField(), "2.505");
    EXPECT_EQ(screen->customField()->text(), "2.50");
    EXPECT_EQ(cards.last()->subLine(), "Tip £2.50  ·  £23.95 total");
    EXPECT_EQ(screen->proceedButton()->text(), "Continue  ·  £23.95");
    screen->percentToggle()->click();
    EXPECT_EQ(screen->customField()->text(), "");
    EXPECT_FALSE(screen->proceedButton()->isEnabled());
    QTest::keyClicks(screen->customField(), "15");
    EXPECT_EQ(screen->gratuityAmount()->text(), "£3.22");
    EXPECT_FALSE(shown(screen->customMessage()));

    // A lone point is refused beside the field and there is no way on until a figure follows.
    screen->percentToggle()->click();
    screen->poundsToggle()->click();
    QTest::keyClicks(screen->customField(), ".");
    EXPECT_TRUE(shown(screen->customMessage()));
    EXPECT_EQ(screen->customMessage()->text(), "Not an amount — type pounds and pence, such as 12.50.");
    EXPECT_FALSE(screen->proceedButton()->isEnabled());
    QTest::keyClicks(screen->customField(), "5");
    EXPECT_FALSE(shown(screen->customMessage()));
    EXPECT_EQ(screen->gratuityAmount()->text(), "£0.50");
    EXPECT_TRUE(screen->proceedButton()->isEnabled());

    // Back to 10 % restores it; going on hands the same sale on with that tip.
    QTest::mouseClick(cards[4], Qt::LeftButton);
    EXPECT_FALSE(shown(screen->customField()));
    EXPECT_EQ(screen->gratuityAmount()->text(), "£2.15");
    QTest::mouseClick(screen->proceedButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"/pos/payment"});
    ASSERT_TRUE(handedOn.has_value());
    EXPECT_EQ(*handedOn, kSale.withTip(215));
}

TEST_F(TipScreen, BackLeavesTheSaleWithoutATipAndHelpExplains)
{
    TipSelectionScreen* screen = open(kSale);
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(screen->cards()[3], Qt::LeftButton);
    screen->findChild<QToolButton*>("helpButton")->click();
    auto* help = screen->findChild<TipSelectionHelp*>();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), "Adding a tip");
    help->findChild<QPushButton*>("gotItButton")->click();
    processFor(5);
    EXPECT_EQ(screen->findChild<TipSelectionHelp*>(), nullptr);

    screen->findChild<QToolButton*>("backButton")->click();
    EXPECT_EQ(opened, QStringList{"/"});
    EXPECT_FALSE(handedOn.has_value());
}

TEST_F(TipScreen, WithoutItsRecordThePageSaysSoAndLeadsBackToTheTill)
{
    QWidget* missing = build(QVariant());
    EXPECT_EQ(qobject_cast<TipSelectionScreen*>(missing), nullptr);
    auto* text = missing->findChild<QLabel*>("missingSaleText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "There is no sale to pay for.");
    missing->findChild<QPushButton*>("backToTillButton")->click();
    EXPECT_EQ(opened, QStringList{"/pos"});
}

} // namespace
