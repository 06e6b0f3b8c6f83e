#include "app/area_list.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/platform_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/catalogue_device.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/import_preview_dialog.h"
#include "screens/suppliers/letter_filter_strip.h"
#include "screens/suppliers/supplier_detail_screen.h"
#include "screens/suppliers/suppliers_screen.h"
#include "support/core/second_device.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

// Two devices of the shop on two connections to one embedded store file, both with the
// one fake online store: a supplier list imported on A, a supplier edited on A while B
// edits another of its fields.
struct SupplierWalk : ::testing::Test {
    void SetUp() override { platform::CrashLog::init(); }
    void TearDown() override
    {
        delete detail;
        delete list;
        b.stop();
        a.stop();
    }

    state::ProviderContainer& device(test::SecondDevice& slot, const QString& name)
    {
        platform::LocalDocumentStoreOptions options;
        options.pollInterval = std::chrono::milliseconds(150);
        state::ProviderContainer& container = slot.start(
            {std::make_shared<platform::LocalDocumentStore>(dir.filePath(QStringLiteral("store.sqlite")), options), kStoreId,
                [] { return QDateTime::currentDateTime(); }, shop.client, {},
                {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                    state::overrideWithValue(areaRegistryProvider, app::applicationAreas()),
                    state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                        std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), name))}});
        await(container.notifier(suppliersProvider).listed());
        return container;
    }
    static std::optional<Supplier> held(state::ProviderContainer& container, const QString& name)
    {
        for (const Supplier& s : container.read(suppliersProvider))
            if (s.name == name)
                return s;
        return std::nullopt;
    }
    QString message(QWidget* on)
    {
        QString text;
        for (QLabel* label : on->window()->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("transientMessage"))
                text = label->text();
        return text;
    }

    QTemporaryDir dir;
    test::CatalogueShop shop;
    test::SecondDevice a;
    test::SecondDevice b;
    navigation::Router router{std::make_shared<navigation::RouteTable>()};
    suppliers::SuppliersScreen* list = nullptr;
    suppliers::SupplierDetailScreen* detail = nullptr;
};

TEST_F(SupplierWalk, ImportSearchOpenAndEditWhileTheOtherDeviceEditsAnotherField)
{
    state::ProviderContainer& onA = device(a, QStringLiteral("device-a"));
    state::ProviderContainer& onB = device(b, QStringLiteral("device-b"));
    Supplier acme = Supplier::create(QStringLiteral("ACME WINES"));
    acme.baContact = SupplierContact{QStringLiteral("Ann Lee"), std::nullopt, QStringLiteral("ann@acme.test")};
    await(onA.notifier(suppliersProvider).add(acme));
    ASSERT_TRUE(processUntil([&] { return held(onB, acme.name).has_value(); }, 10000));

    // The list: Acme with only a BA phone, Beta twice, Gamma with a web address in
    // column 6, and a row with a blank first cell.
    QFile file(dir.filePath(QStringLiteral("suppliers.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name,Type,Region,BA,BA email,BA phone,Orders,Min order,Brands,Notes,Website\n"
               " acme wines,,,,,07700 900123\n"
               "Beta,,,,,,orders@beta.test,,\"Beta Gin, Harbour Rum\"\n"
               "Beta,,,,,,,5 case min\n"
               "Gamma,,,,,,https://gamma.test/order,,Gamma Vodka\n"
               ",,,,,,,,Orphan\n");
    file.close();
    list = new suppliers::SuppliersScreen(onA);
    list->resize(900, 700);
    list->show();
    auto importing = list->importFile(file.fileName());
    QDialog* preview = nullptr;
    ASSERT_TRUE(processUntil([&] {
        preview = list->findChild<QDialog*>(QStringLiteral("importSuppliersPreview"));
        return preview && preview->isVisible();
    }));
    EXPECT_EQ(qobject_cast<suppliers::ImportPreviewDialog*>(preview)->countTexts(),
        (QStringList{"2 new", "1 updated", "1 skipped"}));
    preview->findChild<QPushButton*>(QStringLiteral("confirmImport"))->click();
    await(std::move(importing));
    EXPECT_EQ(message(list), "2 added, 1 updated");
    ASSERT_TRUE(processUntil([&] { return held(onB, QStringLiteral("Gamma")).has_value(); }, 10000));
    const Supplier acmeNow = *held(onB, acme.name);
    EXPECT_EQ(acmeNow.baContact,
        (SupplierContact{QStringLiteral("Ann Lee"), QStringLiteral("07700 900123"), QStringLiteral("ann@acme.test")}));
    EXPECT_EQ(held(onB, QStringLiteral("Gamma"))->onlineOrderUrl, "https://gamma.test/order");

    // Search by a brand, then a letter.
    list->searchField()->setText(QStringLiteral("rum"));
    EXPECT_EQ(list->shownIds(), QStringList{held(onA, QStringLiteral("Beta"))->id});
    list->searchField()->clear();
    list->letterChip(QLatin1Char('G'))->click();
    EXPECT_EQ(list->shownIds(), QStringList{held(onA, QStringLiteral("Gamma"))->id});

    // Open Beta and edit its policy: stored once typing has stopped for 700 ms.
    const Supplier beta = *held(onA, QStringLiteral("Beta"));
    EXPECT_EQ(beta.moq, 5);
    list->openSupplier(beta.id);
    TabManagerNotifier& tabs = onA.notifier(tabManagerProvider);
    EXPECT_EQ(tabs.state().activePath(), "/suppliers/" + beta.id);
    detail = new suppliers::SupplierDetailScreen(onA, router, beta.id, tabs.state().activeTabId, suppliers::SupplierTab::contacts);
    detail->resize(1000, 800);
    detail->show();
    detail->field(FormText::moq)->setText(QStringLiteral("6"));
    // B changes the lead time at the same moment, from what it holds.
    const Supplier onBBefore = *held(onB, QStringLiteral("Beta"));
    Supplier onBAfter = onBBefore;
    onBAfter.leadTimeDays = 4;
    auto writeB = onB.notifier(suppliersProvider).update(onBBefore, onBAfter);
    EXPECT_EQ(detail->saveIndicatorText(), "Saving\u2026");
    EXPECT_EQ(held(onA, QStringLiteral("Beta"))->moq, 5); // not until the auto-save
    ASSERT_TRUE(processUntil([&] { return detail->saveIndicatorText() == "Saved"; }, 10000));
    await(std::move(writeB));
    const auto both = [&](state::ProviderContainer& on) {
        const std::optional<Supplier> s = held(on, QStringLiteral("Beta"));
        return s && s->moq == 6 && s->leadTimeDays == 4 && s->brands == beta.brands;
    };
    EXPECT_TRUE(processUntil([&] { return both(onA) && both(onB); }, 10000));
}

} // namespace
