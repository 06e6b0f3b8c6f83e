/*
 * Checks how the stock receipt step places bottles at locations, and what it tells the user when
 * it cannot. Each test puts one line of twelve bottles on the step, then changes the receipt mode
 * or the allocation rows. The session's allocations, the blocking text and the Continue button are
 * read together, since they have to agree: text is shown exactly when Continue is refused in these
 * cases.
 */
#include "screens/purchasing/invoice_import/invoice_import_screen.h"

#include "models/purchasing/invoice_import_draft.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/accounts/location_roles_provider.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/invoice_import_session.h"
#include "providers/purchasing/purchasing_settings.h"
#include "providers/suppliers/suppliers_settings.h"
#include "screens/purchasing/invoice_import/allocation_cards.h"
#include "screens/purchasing/invoice_import/step_controls.h"
#include "screens/purchasing/invoice_import/stock_receipt_section.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QListView>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace ravelin::purchasing;

namespace {

// Three locations, the shop first, none of them marked as the warehouse.
class ReceiptGuidanceLocations : public LocationsNotifier {
protected:
    // The order matters: adding a row falls back to the first location not yet used, so "S" is
    // expected ahead of "B".
    QCoro::Task<QList<ShopifyLocation>> load(state::Ref&) override
    {
        co_return QList<ShopifyLocation>{{"S", "Shop"}, {"B", "Bar"}, {"R", "Store room"}};
    }
};

// Gives "S" the shop role and "B" the bar role and leaves "R" without one, so no warehouse is
// known at the start. The screen is built with no router and no tab, which these tests never need.
struct InvoiceReceiptGuidanceTest : SignedInStore {
    void SetUp() override
    {
        SignedInStore::SetUp();
        await(boxes.open(InvoiceImportDraft::kBox));
        start({state::overrideProvider(
            locationsProvider, [](state::Ref&) { return std::make_unique<ReceiptGuidanceLocations>(); })});
        signIn();
        container->notifier(shopLocationIdProvider).set(QStringLiteral("S"));
        container->notifier(locationRolesProvider).setRole(QStringLiteral("S"), LocationRole::shop);
        container->notifier(locationRolesProvider).setRole(QStringLiteral("B"), LocationRole::bar);
        // Allocations are seeded from the locations, so the screen is not built until they have
        // loaded.
        ASSERT_TRUE(processUntil([&] { return container->read(locationsProvider).hasValue(); }));
        screen = new InvoiceImportScreen(*container, nullptr, QStringLiteral("s1"), {});
        screen->resize(1100, 900);
        screen->show();
    }
    void TearDown() override
    {
        delete screen;
        SignedInStore::TearDown();
    }
    InvoiceImportSession& session() { return screen->session(); }
    // One unlinked line of two cases of six, on the Stock Receipt step.
    void receiveOneLine()
    {
        // Two cases of six make the 12 bottles that the allocations below must add up to.
        session().update([](InvoiceImportState& s) {
            s.fileName = QStringLiteral("inv.csv");
            s.fileBytes = QByteArray("x");
            s.lines = {InvoiceLine{.productName = "Odd Gin", .casePrice = 60, .caseQty = 2, .packSize = 6}};
        });
        // Seeds the allocations under the mode in force at this moment, so a test that wants
        // another mode sets it before calling this method.
        session().initAllocations();
        session().setStep(4);
    }
    bool continueEnabled() const { return screen->controls(4)->continueButton()->isEnabled(); }

    InvoiceImportScreen* screen = nullptr;
};

TEST_F(InvoiceReceiptGuidanceTest, AStepThatCannotSeedSaysWhyAndAddLocationKeepsToTheMode)
{
    receiveOneLine();
    StockReceiptSection* receipt = screen->receipt();
    ASSERT_TRUE(receipt->isVisible());
    EXPECT_EQ(session().state().allocations.at(0), LineAllocation()) << "split with no warehouse seeds nothing";
    EXPECT_FALSE(continueEnabled());
    EXPECT_TRUE(receipt->blockedText().startsWith("No warehouse is set, so these bottles have nowhere to go."))
        << receipt->blockedText().toStdString();

    // Changing the mode seeds again: the shop is known, so all 12 bottles go to "S" and the block
    // lifts.
    receipt->modeButton(ReceiptMode::shop)->click();
    EXPECT_EQ(session().state().allocations.at(0), (LineAllocation{{"S", 12}}));
    EXPECT_TRUE(receipt->blockedText().isEmpty());
    EXPECT_TRUE(continueEnabled());

    receipt->modeButton(ReceiptMode::warehouse)->click();
    EXPECT_TRUE(receipt->blockedText().startsWith("No warehouse is set"));
    // The switch to warehouse mode has emptied the allocation, so the added row takes all 12
    // bottles.
    session().addAllocationRow(0);
    EXPECT_EQ(session().state().allocations.at(0), (LineAllocation{{"R", 12}}))
        << "the warehouse mode adds the location that is neither the shop nor the bar";
    EXPECT_TRUE(receipt->blockedText().isEmpty());
    EXPECT_TRUE(continueEnabled());
    // The arguments are line, row and quantity. The row stays with 0 bottles, which blocks the
    // step for a different reason than a missing warehouse, so the text changes too.
    session().setAllocationQty(0, 0, 0);
    EXPECT_FALSE(continueEnabled());
    EXPECT_TRUE(receipt->blockedText().startsWith("A line to receive has no bottles at any location."))
        << receipt->blockedText().toStdString();
    session().setAllocationQty(0, 0, 12);
    EXPECT_TRUE(continueEnabled());
    // "R" already holds all 12 bottles, so the second row starts at 0 and the total stays right.
    session().addAllocationRow(0);
    EXPECT_EQ(session().state().allocations.at(0), (LineAllocation{{"R", 12}, {"S", 0}}))
        << "then the first location left, in the store's order";
}

TEST_F(InvoiceReceiptGuidanceTest, TheShopModeWithoutAShopLocationSaysSo)
{
    // Only the shop location setting is cleared; "S" keeps its shop role from SetUp. The role
    // alone does not let the shop mode seed anything.
    container->notifier(shopLocationIdProvider).set(QString());
    // Set before receiveOneLine(), so the first seeding already runs in shop mode and finds
    // nowhere to put the bottles.
    container->notifier(stockReceiptModeProvider).set(QStringLiteral("shop"));
    receiveOneLine();
    EXPECT_FALSE(continueEnabled());
    EXPECT_TRUE(screen->receipt()->blockedText().startsWith("No shop location is set"));
    session().addAllocationRow(0);
    EXPECT_EQ(session().state().allocations.at(0), (LineAllocation{{"S", 12}})) << "no shop location: the first one";
}

} // namespace
