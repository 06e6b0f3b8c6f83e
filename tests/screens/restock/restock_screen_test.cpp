/*
 * Tests the restock screen with its session: finding items, editing the suggestions, autosaving,
 * restoring, and handing the ticked lines to the picking list. Work in progress is kept twice, as
 * a session in the shared document store and as a draft in the device's own box, and the tests
 * read both to see what a save, a failure or a discard leaves. The locations live in the transfer
 * notifier, which the screen and the picking list share. A second device is a second container
 * over the same store, and what one does reaches the other through it.
 */
#include "models/stock/restock_session.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/accounts/staff_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/restock_boxes.h"
#include "providers/stock/restock_session_writes.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/transfer_provider.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "screens/restock/picking_list_screen.h"
#include "screens/restock/restock_screen.h"
#include "screens/restock/restock_session_keeper.h"
#include "screens/restock/suggestion_list.h"
#include "screens/stock_take/stock_take_screen_fixture.h"
#include "support/refusing_store.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>

namespace ravelin::test {
namespace {

using restock::RestockScreen;
using restock::SuggestedItem;
using restock::TilePart;

// What a line shows and sends, whatever catalogue record it points at.
using LineFigures = std::tuple<QString, restock::RestockReason, bool, qint64, qint64, qint64>;

// Copies the figures out, so they outlast the screen they came from and can be compared between
// devices that hold different product records.
QList<LineFigures> figuresOf(const QList<SuggestedItem>& lines)
{
    QList<LineFigures> out;
    for (const SuggestedItem& line : lines)
        out.append({line.variantId(), line.reason, line.included, line.quantity, line.foundStock, line.editedMaxNormal});
    return out;
}

// The online store with the shop floor (A), the warehouse (B) and the bar (C): a rum
// out of stock on the floor, a gin sold since the last transfer, a whisky below its
// minimum, and a liqueur sold only before the last transfer. The warehouse is the
// default storage and the floor the default shop.
class RestockScreenTest : public StockTakeScreenFixture {
protected:
    void SetUp() override
    {
        StockTakeScreenFixture::SetUp();
        for (const char* name : {"transfer_log", "restock_draft", "operation_journal"})
            await(boxes.open(QString::fromLatin1(name)));
        warehouse = online.addLocation(QStringLiteral("Warehouse"));
        // Stock and sales are put online before the container starts, because it starts from the
        // catalogue read at that moment. Roles and the transfer log need the container and come
        // after it.
        rum = addStocked("Amber Rum 70cl", 6, 0, 4, std::nullopt);
        gin = addStocked("Blue Gin 70cl", 10, 2, 6, std::nullopt);
        whisky = addStocked("Cask Whisky 70cl", 3, 1, 4, 5);
        liqueur = addStocked("Elder Liqueur 50cl", 5, 3, 6, std::nullopt);
        // The two sales fall on either side of the transfer logged below, three days before now.
        // The gin's counts; the liqueur's does not, so it is not suggested although the floor
        // holds 3 of its 6.
        sell(gin, 3, QStringLiteral("2025-05-31T09:00:00Z"));
        sell(liqueur, 2, QStringLiteral("2025-05-20T09:00:00Z"));
        startWith(onlineCatalogue(), startOverrides());
        LocationRolesNotifier& roles = container->notifier(locationRolesProvider);
        roles.setRole(warehouse, LocationRole::warehouse);
        roles.setDefault(LocationRole::warehouse, warehouse);
        roles.setRole(shop, LocationRole::shop);
        roles.setDefault(LocationRole::shop, shop);
        await(appendTransferLog(*container, {now.addDays(-3), warehouse, shop, 2}));
    }
    // Extra overrides for the container. SetUp calls this, not the constructor, so a derived
    // fixture's version is the one that runs.
    virtual std::vector<state::ProviderOverride> startOverrides() { return {}; }
    QString addStocked(const char* title, qint64 inStorage, qint64 onFloor, qint64 max, std::optional<qint64> min)
    {
        const QString product = online.addProduct(QString::fromUtf8(title), {QStringLiteral("25.00")});
        products.insert(QString::fromUtf8(title), product);
        const QString variant = online.product(product).variantIds[0];
        online.stock(online.variant(variant).itemId, warehouse, inStorage);
        online.stock(online.variant(variant).itemId, shop, onFloor);
        online.setMetafield(product, QStringLiteral("MaxStockShop"), QStringLiteral("number_integer"), QString::number(max));
        // Without a minimum no field is written at all, which is not the same as a minimum of 0.
        if (min)
            online.setMetafield(product, QStringLiteral("MinStock"), QStringLiteral("number_integer"), QString::number(*min));
        return variant;
    }
    // Records the order only and leaves the levels as they were stocked: the gin's floor still
    // reads 2 after 3 are sold.
    void sell(const QString& variant, qint64 quantity, const QString& at)
    {
        fakes::FakeShopifyStore::Order order;
        order.createdAt = at;
        order.lines.append({QString(), QStringLiteral("Sold"), variant, quantity, QStringLiteral("25.00")});
        online.addOrder(order, shop);
    }
    qint64 at(const QString& variant, const QString& location)
    {
        return online.item(online.variant(variant).itemId).levels.value(location).available;
    }
    // Opens the screen and waits for the default locations.
    RestockScreen* open(state::ProviderContainer& on, QWidget& parent)
    {
        auto* screen = new RestockScreen(on, &parent);
        screen->resize(parent.size());
        screen->show();
        // EXPECT and not ASSERT, as an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(processUntil([&] {
            const TransferState& transfer = on.notifier(transferProvider).state();
            return transfer.fromLocation && transfer.toLocation;
        }));
        return screen;
    }
    // Waits for a list as well as for the end of loading, since a failed run ends loading without
    // one; the screen's error is then printed. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    void find(RestockScreen* screen)
    {
        screen->findButton()->click();
        ASSERT_TRUE(processUntil([&] { return screen->lines() && !screen->isLoading(); }, 15000))
            << screen->error().value_or(QString()).toStdString();
    }
    // Reads through the repository and not from a screen, so it shows what was really stored.
    // Empty when there is no session.
    std::optional<QVariantMap> storedSession()
    {
        return await(container->read(restockRepositoryProvider)->getSession());
    }
    // The other device, new to the shop: its catalogue comes with its first download.
    state::ProviderContainer& deviceB()
    {
        // Shares the store, the clock and the online client with the first device but has boxes of
        // its own, so it starts without the first device's draft.
        return other.start({store, kStoreId, [this] { return now; }, client,
            {QStringLiteral("products_cache"), QStringLiteral("device_info"), QStringLiteral("restock_draft"),
                QStringLiteral("transfer_log"), QStringLiteral("operation_journal")},
            {}});
    }

    QString warehouse;
    QString rum;
    QString gin;
    QString whisky;
    QString liqueur;
    QMap<QString, QString> products;
};

TEST_F(RestockScreenTest, AWalkFromFindingToThePickingListMovesTheStockAndClearsTheSession)
{
    RestockScreen* screen = open(*container, window);
    const TransferState& transfer = container->notifier(transferProvider).state();
    EXPECT_EQ(transfer.fromLocation->id, warehouse);
    EXPECT_EQ(transfer.toLocation->id, shop);
    EXPECT_EQ(screen->lastRestockDate(), now.addDays(-3));

    find(screen);
    ASSERT_EQ(screen->lines()->size(), 3);
    // A reference into the screen's list, so the checks after the taps see the edited lines. It
    // must not be used once the list is dropped at the end of the walk.
    const QList<SuggestedItem>& lines = *screen->lines();
    // The quantity fills the floor up to its maximum: rum 4 - 0 = 4, gin 6 - 2 = 4, whisky 4 - 1 =
    // 3, which is also all the warehouse has.
    EXPECT_EQ(figuresOf(lines),
        (QList<LineFigures>{{rum, restock::RestockReason::outOfStock, true, 4, 6, 4}, {gin, restock::RestockReason::recentlySold, true, 4, 10, 6},
            {whisky, restock::RestockReason::belowMinStock, true, 3, 3, 4}}));
    EXPECT_EQ(lines[1].soldQty, 3);
    EXPECT_EQ(screen->pickingButton()->text(), "Picking List (3)");

    QSignalSpy saves(screen->session(), &restock::RestockSessionKeeper::saved);
    // The rum is unticked, the gin goes from 4 to 3, and the whisky's normal maximum from 4 to 5.
    // Only that last one counts as a changed level.
    ASSERT_TRUE(screen->list()->tap(0, TilePart::tick));
    ASSERT_TRUE(screen->list()->tap(1, TilePart::transferMinus));
    ASSERT_TRUE(screen->list()->tap(2, TilePart::maxNormalPlus));
    EXPECT_FALSE(lines[0].included);
    EXPECT_EQ(lines[1].quantity, 3);
    EXPECT_EQ(lines[2].editedMaxNormal, 5);
    EXPECT_EQ(screen->pickingButton()->text(), "Picking List (2)");
    EXPECT_EQ(screen->changedLevelCount(), 1);
    // Three quick edits make one save. Waiting two more autosave delays shows that no second one
    // follows.
    ASSERT_TRUE(processUntil([&] { return saves.count() == 1; }));
    processFor(2 * restock::RestockSessionKeeper::kAutosaveMs);
    EXPECT_EQ(saves.count(), 1);
    const std::optional<QVariantMap> stored = storedSession();
    ASSERT_TRUE(stored);
    const QVariantList entries = stored->value(RestockSession::kItems).toList();
    // The unticked rum is stored too, marked as not included, so a restore can bring back the
    // whole list.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_FALSE(entries[0].toMap().value(RestockSession::kIncluded).toBool());
    EXPECT_EQ(entries[1].toMap().value(RestockSession::kQuantity).toLongLong(), 3);
    EXPECT_TRUE(readRestockDraft(*container));

    // The same location on both sides stops the picking list.
    TransferNotifier& transferNotifier = container->notifier(transferProvider);
    // Copies, because transfer refers to the live state and the calls below change what it holds.
    const ShopifyLocation floor = *transfer.toLocation;
    const ShopifyLocation storage = *transfer.fromLocation;
    transferNotifier.setToLocation(storage);
    EXPECT_FALSE(screen->pickingButton()->isEnabled());
    EXPECT_EQ(screen->pickingButton()->toolTip(), "Choose two different locations.");
    transferNotifier.setToLocation(floor);
    // The list survives the destination being changed and set back.
    ASSERT_TRUE(screen->lines());
    EXPECT_TRUE(screen->pickingButton()->isEnabled());

    screen->pickingButton()->click();
    auto* picking = dialog<restock::PickingListScreen>();
    ASSERT_TRUE(picking);
    // Only the two ticked lines are handed over.
    ASSERT_EQ(container->notifier(transferProvider).state().items.size(), 2);
    picking->submitButton()->click();
    ASSERT_TRUE(press(QStringLiteral("Confirm")));
    ASSERT_TRUE(processUntil([&] { return picking->findChild<QDialog*>(QStringLiteral("transferReport")) != nullptr; }, 15000));
    ASSERT_TRUE(press(QStringLiteral("Done")));

    ASSERT_TRUE(processUntil([&] { return !screen->lines(); }));
    EXPECT_EQ(screen->mainText(), "Tap below to find items that need restocking");
    // The gin goes from 2 to 2 + 3 = 5 and the whisky from 1 to 1 + 3 = 4. The unticked rum stays
    // at 0.
    EXPECT_EQ(at(gin, shop), 5);
    EXPECT_EQ(at(whisky, shop), 4);
    EXPECT_EQ(at(rum, shop), 0);
    // Both copies must go, or the next opening would bring back a list already moved.
    EXPECT_TRUE(processUntil([&] { return !storedSession() && !readRestockDraft(*container); }));
    // The whisky's raised maximum is written to the product online, possibly after the list has
    // closed, so it is waited for. The gin's was not edited and keeps its 6.
    EXPECT_TRUE(processUntil([&] {
        return online.product(products.value("Cask Whisky 70cl")).metafields.value("custom.MaxStockShop").value == "5";
    }));
    EXPECT_EQ(online.product(products.value("Blue Gin 70cl")).metafields.value("custom.MaxStockShop").value, "6");
    delete screen;
}

TEST_F(RestockScreenTest, ClosingWithAnAutosavePendingWritesItAndKeepsTheListForTheNextOpening)
{
    RestockScreen* screen = open(*container, window);
    find(screen);
    ASSERT_TRUE(screen->list()->tap(2, TilePart::tick));
    EXPECT_TRUE(screen->session()->autosavePending());
    // Deleted while the autosave is still waiting: the edit must be written on the way out and not
    // lost with the timer.
    delete screen;
    ASSERT_TRUE(processUntil([&] {
        const std::optional<QVariantMap> stored = storedSession();
        return stored && stored->value(RestockSession::kItems).toList().size() == 3;
    }));
    EXPECT_FALSE(storedSession()->value(RestockSession::kItems).toList()[2].toMap().value(RestockSession::kIncluded).toBool());
    EXPECT_TRUE(processUntil([&] { return readRestockDraft(*container).has_value(); }));

    screen = open(*container, window);
    ASSERT_TRUE(processUntil([&] { return screen->lines().has_value(); }));
    EXPECT_FALSE((*screen->lines())[2].included);
    // The device has its own draft of this session, so the list comes back without a question.
    EXPECT_FALSE(screen->session()->question());
    delete screen;
}

// The same shop on a store that refuses the session's writes when told.
class RestockScreenOnRefusingStoreTest : public RestockScreenTest {
protected:
    std::vector<state::ProviderOverride> startOverrides() override
    {
        // Wraps the fixture's store, which exists by now because SetUp runs the base set-up before
        // asking for overrides. With nothing refused, writes still reach the real one.
        refusing = std::make_shared<RefusingStore>(store);
        return {state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, refusing)};
    }
    std::shared_ptr<RefusingStore> refusing;
};

TEST_F(RestockScreenOnRefusingStoreTest, AFailedSaveDraftIsShownAndTheNextOneSaves)
{
    RestockScreen* screen = open(*container, window);
    find(screen);
    // The refusal is used up by the first save, so the second click below succeeds without its
    // being lifted.
    refusing->refuse(QStringLiteral("restock_active"));
    screen->saveDraftButton()->click();
    EXPECT_TRUE(messageShown(QStringLiteral("Save failed: ") + RefusingStore::kRefused));
    EXPECT_TRUE(processUntil([&] { return readRestockDraft(*container).has_value(); })); // the draft is kept all the same
    screen->saveDraftButton()->click();
    EXPECT_TRUE(messageShown(QStringLiteral("Draft saved")));
    EXPECT_TRUE(storedSession());
    delete screen;
}

TEST_F(RestockScreenOnRefusingStoreTest, AnAutosaveTheStoreRefusesIsToldInWordsAndTheNextChangeSaves)
{
    RestockScreen* screen = open(*container, window);
    find(screen);
    refusing->refuse(QStringLiteral("restock_active"));
    ASSERT_TRUE(screen->list()->tap(2, TilePart::tick));
    EXPECT_TRUE(messageShown(QStringLiteral("Autosave failed (the next change tries again): ") + RefusingStore::kRefused));
    // The refused autosave left no session behind. The next edit saves the list, so no edit needs
    // to be repeated.
    EXPECT_FALSE(storedSession());
    ASSERT_TRUE(screen->list()->tap(1, TilePart::tick));
    EXPECT_TRUE(processUntil([&] { return storedSession().has_value(); }));
    delete screen;
}

// An answer that arrives for a run no longer wanted must be dropped: no list, no error, and no
// loading state left on.
TEST_F(RestockScreenTest, ARunThatEndsAfterTheLocationsChangedOrAResetShowsNothing)
{
    struct Case {
        const char* name;
        std::function<void(RestockScreen*)> meanwhile;
    };
    const QList<Case> cases{
        {"source changed",
            [&](RestockScreen*) {
                container->notifier(transferProvider).setFromLocation({bar, QStringLiteral("Bar")});
            }},
        {"list reset", [](RestockScreen* screen) { screen->reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestockScreen* screen = open(*container, window);
        // The order lines are answered after 500, so the change comes in the middle of the run.
        // The wait of 900 is longer, so the late answer has arrived before the checks.
        online.answerLate(QStringLiteral("GetOrderLines"), 500);
        screen->findButton()->click();
        ASSERT_TRUE(screen->isLoading());
        c.meanwhile(screen);
        processFor(900);
        EXPECT_FALSE(screen->lines());
        EXPECT_FALSE(screen->isLoading());
        EXPECT_FALSE(screen->error());
        delete screen;
        // Puts back the source for the next case. The open helper only waits for some location on
        // each side and would accept the bar left by the first case.
        container->notifier(transferProvider).setFromLocation({warehouse, QStringLiteral("Warehouse")});
    }
}

TEST_F(RestockScreenTest, AnotherDeviceRestoresTheSessionFollowsItsSinceDateAndDiscardsIt)
{
    // Selected before the session starts, so that the question on the other device can name who
    // began it.
    container->notifier(currentAppUserProvider).select(AppUser{QStringLiteral("u-1"), QStringLiteral("Ann")});
    RestockScreen* onA = open(*container, window);
    find(onA);
    QSignalSpy savesOnA(onA->session(), &restock::RestockSessionKeeper::saved);
    ASSERT_TRUE(onA->list()->tap(1, TilePart::transferMinus));
    // The edit must have reached the store before this screen goes, as the other device can learn
    // of it only from there.
    ASSERT_TRUE(processUntil([&] { return savesOnA.count() == 1; }));
    // Taken before the screen is deleted, together with the gin lowered to 3.
    const QList<LineFigures> prepared = figuresOf(*onA->lines());
    delete onA;

    state::ProviderContainer& b = deviceB();
    QWidget windowB;
    windowB.resize(900, 900);
    windowB.show();
    RestockScreen* onB = open(b, windowB);
    // The question waits for the catalogue's download (start-up's, on a device new to the shop).
    processFor(200);
    // A session is stored, but its lines cannot be matched to products yet, so nothing is asked.
    EXPECT_FALSE(onB->session()->question());
    // Started but not awaited at once, so that the question can be watched for while events run.
    auto download = b.notifier(productsProvider).downloadAll();
    ASSERT_TRUE(processUntil([&] { return onB->session()->question() && onB->session()->question()->isVisible(); }, 15000));
    await(std::move(download));
    QDialog* question = onB->session()->question();
    EXPECT_EQ(question->windowTitle(), "Restore session?");
    EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("restoreText"))->text(),
        "A restock session started by Ann from 02/06/2025 10:00 was found.\n\n3 items, 3 already counted.\n\n"
        "This was picked on another device \u2014 discarding it loses that work.");
    for (QPushButton* button : question->findChildren<QPushButton*>())
        if (button->text() == "Restore")
            button->click();
    ASSERT_TRUE(processUntil([&] { return onB->lines().has_value(); }));
    // The restore brings back reasons, ticks and quantities as the first device left them, and
    // below it the source location too.
    EXPECT_EQ(figuresOf(*onB->lines()), prepared);
    EXPECT_EQ(b.notifier(transferProvider).state().fromLocation->id, warehouse);

    // B's own change is saved, with its draft.
    QSignalSpy savesOnB(onB->session(), &restock::RestockSessionKeeper::saved);
    ASSERT_TRUE(onB->list()->tap(0, TilePart::tick));
    ASSERT_TRUE(processUntil([&] { return savesOnB.count() == 1; }));
    EXPECT_TRUE(readRestockDraft(b));

    // A picks a new since-date: B's list goes, and the stored lines stay.
    onA = open(*container, window);
    // The first device still has its draft and shows the list again without asking.
    ASSERT_TRUE(processUntil([&] { return onA->lines().has_value(); }));
    onA->chooseSinceDate(now.addDays(-7));
    // The new date reaches the second device through the store and takes its list away, while the
    // three stored lines remain to be restored.
    ASSERT_TRUE(processUntil([&] { return !onB->lines(); }, 15000));
    EXPECT_EQ(onB->sinceDate(), now.addDays(-7));
    ASSERT_TRUE(storedSession());
    EXPECT_EQ(storedSession()->value(RestockSession::kItems).toList().size(), 3);
    delete onA;

    // Opened again, B is asked again; Discard drops the session and B's draft.
    delete onB;
    onB = open(b, windowB);
    ASSERT_TRUE(processUntil([&] { return onB->session()->question() && onB->session()->question()->isVisible(); }, 15000));
    for (QPushButton* button : onB->session()->question()->findChildren<QPushButton*>())
        if (button->text() == "Discard")
            button->click();
    EXPECT_TRUE(processUntil([&] { return !storedSession() && !readRestockDraft(b); }));
    EXPECT_FALSE(onB->lines());
    delete onB;
}

// Two ways a restore can end without the list staying: the question is closed unanswered, or the
// session is cleared by another device after the list was restored.
TEST_F(RestockScreenTest, ARestoreClosedWithEscKeepsTheSessionAndOneGoneElsewhereIsNeverWrittenBack)
{
    RestockScreen* onA = open(*container, window);
    find(onA);
    QSignalSpy savesOnA(onA->session(), &restock::RestockSessionKeeper::saved);
    // An edit is made because its autosave is what puts this session in the store.
    ASSERT_TRUE(onA->list()->tap(1, TilePart::transferMinus));
    ASSERT_TRUE(processUntil([&] { return savesOnA.count() == 1; }));
    delete onA;

    state::ProviderContainer& b = deviceB();
    // The catalogue is complete before the screen opens, so here the question does not have to
    // wait for it.
    await(b.notifier(productsProvider).downloadAll());
    QWidget windowB;
    windowB.resize(900, 900);
    windowB.show();
    RestockScreen* onB = open(b, windowB);
    ASSERT_TRUE(processUntil([&] { return onB->session()->question() && onB->session()->question()->isVisible(); }, 15000));
    // Rejecting the dialog is what Esc does. It counts as neither answer: the session and the
    // first device's draft stay, no list appears, and the next opening asks again.
    onB->session()->question()->reject(); // Esc
    processFor(200);
    EXPECT_TRUE(storedSession());
    EXPECT_TRUE(readRestockDraft(*container));
    EXPECT_FALSE(onB->lines());
    delete onB;

    onB = open(b, windowB);
    ASSERT_TRUE(processUntil([&] { return onB->session()->question() && onB->session()->question()->isVisible(); }, 15000));
    for (QPushButton* button : onB->session()->question()->findChildren<QPushButton*>())
        if (button->text() == "Restore")
            button->click();
    ASSERT_TRUE(processUntil([&] { return onB->lines().has_value(); }));
    // Submitted on A meanwhile: B's list goes, and B's next change writes nothing back.
    await(container->read(restockRepositoryProvider)->clearSession());
    // Clearing the session from the first device plays the part of a submit there. The second
    // device must drop its list and its transfer lines and say why.
    ASSERT_TRUE(processUntil([&] { return !onB->lines(); }, 15000));
    EXPECT_TRUE(b.notifier(transferProvider).state().items.isEmpty());
    const auto* message = windowB.findChild<QLabel*>(QStringLiteral("transientMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), restock::kRestockGoneElsewhere);
    // Longer than the autosave delay, so a save still pending when the list went would have run by
    // now and would show as a stored session.
    processFor(restock::RestockSessionKeeper::kAutosaveMs + 300);
    EXPECT_FALSE(storedSession());
    EXPECT_FALSE(readRestockDraft(b));
    delete onB;
}

} // namespace
} // namespace ravelin::test
