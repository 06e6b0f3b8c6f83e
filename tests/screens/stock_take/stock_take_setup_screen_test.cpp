#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_settings.h"
#include "providers/stock/stock_take_active_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "screens/stock_take/filter_dropdown.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "screens/stock_take/stock_take_setup_screen.h"
#include "support/refusing_store.h"
#include "support/wait.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

using stock_take::FilterDropdown;
using stock_take::StockTakeSetupScreen;

class StockTakeSetupTest : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        ShopifyProduct whisky = *product("1", "Malt", {5, std::nullopt, -2}, shop);
        whisky.productType = QStringLiteral("Whisky");
        whisky.vendor = QStringLiteral("Glen");
        whisky.tags = {QStringLiteral("malt")};
        ShopifyProduct gin = *product("2", "Gin", {3}, shop, QStringLiteral("DRAFT"));
        gin.productType = QStringLiteral("Gin");
        ShopifyProduct rum = *product("3", "Rum", {1}, shop);
        rum.productType = QStringLiteral("Rum");
        rum.vendor = QStringLiteral("Bay");
        rum.tags = {QStringLiteral("dark"), QStringLiteral("Aged")};
        catalogue = {makeProductRecord(whisky), makeProductRecord(gin), makeProductRecord(rum)};
    }

    StockTakeSetupScreen* open()
    {
        auto* screen = new StockTakeSetupScreen(*container, router, {}, &window);
        screen->resize(800, 800);
        screen->show();
        // The counts are worked out from the catalogue, which the cache may still be reading.
        EXPECT_TRUE(processUntil([&] {
            return combo()->count() == 2 && !container->read(allProductsUnfilteredProvider).isLoading();
        }));
        return screen;
    }
    void routeSignedIn()
    {
        navigation::RouterState state;
        state.authStatus = AuthStatus::loggedIn;
        state.hasActiveUser = true;
        router.setState(state);
    }
    QComboBox* combo() { return window.findChild<QComboBox*>(QStringLiteral("locationChoice")); }
    QString card() { return window.findChild<QLabel*>(QStringLiteral("matchingCard"))->text(); }
    QPushButton* startButton() { return window.findChild<QPushButton*>(QStringLiteral("startCounting")); }
    QPushButton* segment(const QString& label)
    {
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->text() == label)
                return button;
        ADD_FAILURE() << "no button " << label.toStdString();
        return nullptr;
    }
    void choose(const QString& dropdown, const QString& value)
    {
        QComboBox* box = window.findChild<FilterDropdown*>(dropdown)->combo();
        box->setCurrentIndex(box->findText(value));
    }
    QDialog* joinDialog()
    {
        QDialog* dialog = nullptr;
        processUntil([&] {
            dialog = window.findChild<QDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
    static void press(QDialog* dialog, const QString& label)
    {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == label)
                return button->click();
        ADD_FAILURE() << "no button " << label.toStdString();
    }
    QList<StockTakeSession> sessions() { return await(container->read(stockTakeRepositoryProvider)->getSessions()); }

    Catalogue catalogue;
};

TEST_F(StockTakeSetupTest, CountsTheVariantsTheSessionWouldHold)
{
    startWith(catalogue);
    open();
    EXPECT_EQ(card(), "0 variants will be counted");
    EXPECT_FALSE(startButton()->isEnabled());

    combo()->setCurrentIndex(combo()->findData(shop));
    // The malt's level of -2 is left out, its variant without a level counted; the
    // draft gin is left out.
    EXPECT_EQ(card(), "3 variants will be counted");
    EXPECT_TRUE(startButton()->isEnabled());

    segment("Partial Count")->click();
    const struct {
        QString dropdown;
        QString value;
        QString expected;
    } filters[] = {
        {"productTypeFilter", "Rum", "1 variants will be counted"},
        {"vendorFilter", "Glen", "0 variants will be counted"}, // Rum and Glen together match nothing
        {"tagFilter", "dark", "0 variants will be counted"},
    };
    for (const auto& f : filters) {
        choose(f.dropdown, f.value);
        EXPECT_EQ(card(), f.expected) << f.dropdown.toStdString();
    }
    EXPECT_FALSE(startButton()->isEnabled());
    window.findChild<FilterDropdown*>(QStringLiteral("productTypeFilter"))->clearButton()->click();
    EXPECT_EQ(card(), "0 variants will be counted"); // Glen's malt has no "dark" tag
    window.findChild<FilterDropdown*>(QStringLiteral("tagFilter"))->clearButton()->click();
    EXPECT_EQ(card(), "2 variants will be counted");

    // Option lists in character-code order, empty types left out.
    QComboBox* tags = window.findChild<FilterDropdown*>(QStringLiteral("tagFilter"))->combo();
    QStringList tagOptions;
    for (int i = 0; i < tags->count(); ++i)
        tagOptions.append(tags->itemText(i));
    EXPECT_EQ(tagOptions, QStringList({"Aged", "dark", "malt"}));

    segment("Cycle Count")->click();
    EXPECT_EQ(card(), "No variants pre-loaded \u2014 items created on first scan");
    EXPECT_TRUE(startButton()->isEnabled());
}

TEST_F(StockTakeSetupTest, DraftProductsCountOnceTheSettingIsOn)
{
    startWith(catalogue);
    container->notifier(showDraftProductsProvider).set(true);
    open();
    combo()->setCurrentIndex(combo()->findData(shop));
    EXPECT_EQ(card(), "4 variants will be counted");
}

TEST_F(StockTakeSetupTest, OpensOnCycleCountWhenThatIsTheDefault)
{
    prefs->setBool(stock_settings::kCycleCountDefault.key, true);
    startWith({});
    open();
    combo()->setCurrentIndex(combo()->findData(shop));
    ASSERT_TRUE(processUntil([&] { return segment("Cycle Count")->isChecked(); }));
    EXPECT_EQ(card(), "No variants pre-loaded \u2014 items created on first scan");
    EXPECT_TRUE(startButton()->isEnabled()); // an empty catalogue still starts a cycle count
}

TEST_F(StockTakeSetupTest, StartsOneSessionWithTheLastAcceptedThresholdAndNoFilterForAFullCount)
{
    startWith(catalogue);
    routeSignedIn();
    open();
    combo()->setCurrentIndex(combo()->findData(shop));
    segment("Partial Count")->click();
    choose("productTypeFilter", "Rum");
    segment("Full Count")->click();
    auto* threshold = window.findChild<QLineEdit*>(QStringLiteral("thresholdField"));
    threshold->setText("150");
    threshold->setText("5");
    threshold->setText("150");

    startButton()->click();
    EXPECT_FALSE(startButton()->isEnabled());
    startButton()->click();
    ASSERT_TRUE(processUntil([&] { return router.location().startsWith("/stock-take/count/"); }));
    const QList<StockTakeSession> made = sessions();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(router.location(), "/stock-take/count/" + made[0].id);
    EXPECT_EQ(made[0].warnThresholdPct, 5);
    EXPECT_EQ(made[0].filter, StockTakeFilter{});
    EXPECT_EQ(made[0].totalItemCount, 3);
    EXPECT_EQ(made[0].locationName, "Shop Floor");

    segment("Partial Count")->click();
    EXPECT_EQ(window.findChild<FilterDropdown*>(QStringLiteral("productTypeFilter"))->combo()->currentText(), "Rum");
}

TEST_F(StockTakeSetupTest, AsksToJoinASessionInProgressThere)
{
    startWith(catalogue);
    routeSignedIn();
    StockTakeActiveNotifier& engine = container->notifier(stockTakeActiveProvider);
    const QString older = await(engine.createSession({}, shop, "Shop Floor", StockTakeType::cycleCount, 20, false));
    now = now.addSecs(60);
    const QString newer = await(engine.createSession({}, shop, "Shop Floor", StockTakeType::cycleCount, 20, false));
    open();
    combo()->setCurrentIndex(combo()->findData(shop));

    startButton()->click();
    QDialog* dialog = joinDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(startButton()->isEnabled()); // a second press now would make a second session
    press(dialog, "Cancel");
    ASSERT_TRUE(processUntil([&] { return startButton()->isEnabled(); }));
    EXPECT_EQ(sessions().size(), 2);

    now = now.addSecs(60);
    startButton()->click();
    press(joinDialog(), "New Session");
    ASSERT_TRUE(processUntil([&] { return router.location().startsWith("/stock-take/count/"); }));
    EXPECT_EQ(sessions().size(), 3);

    router.go("/");
    ASSERT_TRUE(processUntil([&] { return startButton()->isEnabled(); }));
    startButton()->click();
    press(joinDialog(), "Join");
    ASSERT_TRUE(processUntil([&] { return router.location().startsWith("/stock-take/count/"); }));
    EXPECT_EQ(sessions().size(), 3);
    EXPECT_EQ(router.location(), "/stock-take/count/" + sessions()[0].id);
    EXPECT_NE(sessions()[0].id, older);
    EXPECT_NE(sessions()[0].id, newer);
}

TEST_F(StockTakeSetupTest, AFailedCheckForOpenSessionsIsShownAndStartsNothing)
{
    auto refusing = std::make_shared<RefusingStore>(store);
    startWith(catalogue, {state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, refusing)});
    routeSignedIn();
    open();
    combo()->setCurrentIndex(combo()->findData(shop));
    refusing->refuseReads(FirestoreStockTakeRepository::kSessions);
    // The button is pressable once the screen holds what a session starts from.
    ASSERT_TRUE(processUntil([&] { return startButton()->isEnabled(); }));
    startButton()->click();
    EXPECT_TRUE(messageShown("Failed to start session: " + RefusingStore::kRefusedRead));
    EXPECT_TRUE(processUntil([&] { return startButton()->isEnabled(); }));
    EXPECT_FALSE(router.location().startsWith("/stock-take/count/"));
    refusing->refuseReads({});
    EXPECT_TRUE(sessions().isEmpty());
}

} // namespace
} // namespace ravelin::test
