#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "fakes/fake_shopify_store.h"
#include "navigation/router.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/bar/bar_repositories.h"
#include "repositories/bar/firestore_bar_tab_write_off_repository.h"
#include "screens/bar/write_off_dialog.h"
#include "screens/pos/bar_tab_detail_screen.h"
#include "screens/pos/bar_tabs_screen.h"
#include "screens/pos/till_fixture.h"
#include "screens/shell/content_area.h"
#include "screens/shell/shell_screen.h"
#include "support/core/second_device.h"
#include "support/wait.h"

#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pos;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

// The whole program's bar on the fake online store, in its shell, with a second device
// of the shop reading the same store's tabs.
class BarTabTwoDevices : public test::TillShellFixture {
protected:
    void SetUp() override
    {
        TillFixture::SetUp();
        bar = shop.addLocation("Brindle's Bar");
        gin = shop.product(shop.addProduct("Brindle's Bar - Gin 2.5cl", {"4.35"})).variantIds[0];
        rum = shop.product(shop.addProduct("Brindle's Bar - Rum", {"3.50"})).variantIds[0];
        startOnStore();
        container->notifier(barLocationIdProvider).set(bar);
        showShell();
    }
    void TearDown() override
    {
        other.stop();
        TillShellFixture::TearDown();
    }
    state::ProviderContainer& secondDevice()
    {
        return other.start({store, kStoreId, [this] { return now; }, client, {BarTabsNotifier::kBox}, {}});
    }
    static QStringList tabNames(state::ProviderContainer& device)
    {
        QStringList out;
        for (const DraftOrder& tab : device.read(barTabsProvider).valueOr({}))
            out.append(tab.tabName.value_or(QString()));
        return out;
    }
    static QString tabPath(const QString& localId) { return "/bar-tabs/" + QString::fromUtf8(QUrl::toPercentEncoding(localId)); }
    template <typename S>
    S* activeScreen()
    {
        S* found = nullptr;
        processUntil([&] {
            found = qobject_cast<S*>(root->shell()->contentArea()->screen(tabs().activeTabId));
            return found && found->isVisible();
        });
        return found;
    }

    QString bar;
    QString gin;
    QString rum;
    test::SecondDevice other;
};

TEST_F(BarTabTwoDevices, TwoDevicesOnOneStoreSeeEachOthersPaymentsAndLines)
{
    BarTabsNotifier& barTabs = container->notifier(barTabsProvider);
    state::ProviderContainer& other = secondDevice();
    other.notifier(barLocationIdProvider).set(bar);
    BarTabsNotifier& otherTabs = other.notifier(barTabsProvider);
    const DraftOrder paid = await(barTabs.openTab(QString("Table 4")));
    await(barTabs.addItem(paid.localId, gin));
    const DraftOrder written = await(barTabs.openTab(QString("Table 5")));
    await(barTabs.addItem(written.localId, gin));
    await(barTabs.settleTab(written.localId));
    ASSERT_TRUE(processUntil([&] { return tabNames(other).size() == 2; }, 10000));
    const auto onB = [&](const QString& name) {
        for (const DraftOrder& tab : other.read(barTabsProvider).valueOr({})) {
            if (tab.tabName == name)
                return tab.localId;
        }
        return QString();
    };

    // B pays the tab A has open in its shell: A's shell tab closes.
    root->router().go(tabPath(paid.localId));
    ASSERT_NE(activeScreen<BarTabDetailScreen>(), nullptr);
    const QString shellTab = tabs().activeTabId;
    EXPECT_FALSE(await(otherTabs.completeWithPayment(onB("Table 4"))).isEmpty());
    EXPECT_TRUE(processUntil([&] { return tabs().tab(shellTab) == nullptr; }, 10000));

    // B's rum lands on a tab A then writes off from its screen: the record and the order hold both.
    await(otherTabs.addItem(onB("Table 5"), rum));
    await(otherTabs.settleTab(onB("Table 5")));
    root->router().go(tabPath(written.localId));
    auto* detail = activeScreen<BarTabDetailScreen>();
    ASSERT_NE(detail, nullptr);
    const std::size_t ordersBefore = shop.data().orders.size();
    auto writing = detail->writeOff();
    bar::WriteOffDialog* dialog = nullptr;
    ASSERT_TRUE(processUntil([&] {
        dialog = mainWindow->findChild<bar::WriteOffDialog*>();
        return dialog && dialog->isVisible();
    }));
    dialog->writeOffButton()->click();
    await(std::move(writing));
    const QList<BarTabWriteOff> records = await(container->read(barTabWriteOffRepositoryProvider)->getAll());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].lineItems.size(), 2);
    EXPECT_DOUBLE_EQ(records[0].totalPrice, 7.85);
    ASSERT_EQ(shop.data().orders.size(), ordersBefore + 1);
    const auto writtenOff = std::find_if(shop.data().orders.cbegin(), shop.data().orders.cend(),
        [](const fakes::FakeShopifyData::Order& order) { return order.totalPrice == "0.00"; });
    ASSERT_NE(writtenOff, shop.data().orders.cend());
    EXPECT_EQ(writtenOff->lines.size(), 2);

}

} // namespace
