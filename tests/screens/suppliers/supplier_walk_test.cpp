#include "models/payables/invoice.h"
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
#include "registry/application_areas.h"
#include "screens/suppliers/import_preview_dialog.h"
#include "screens/suppliers/letter_filter_strip.h"
#include "screens/suppliers/supplier_detail_screen.h"
#include "screens/suppliers/suppliers_screen.h"
#include "support/core/second_device.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

// Two devices of the shop on two connections to one embedded store file, both with the
// one fake online store: a supplier list imported on A, a supplier edited on A while B
// edits another of its fields; the list's cards on both while A deletes one.
struct SupplierWalk : ::testing::Test {
    void SetUp() override { platform::CrashLog::init(); }
    void TearDown() override
    {
        delete detail;
        delete listB;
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
                    state::overrideWithValue(areaRegistryProvider, applicationAreas()),
                    state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                        std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), name))}});
        await(container.notifier(suppliersProvider).listed());
        return container;
    }
    static suppliers::SuppliersScreen* listOn(state::ProviderContainer& container)
    {
        auto* shown = new suppliers::SuppliersScreen(container);
        shown->resize(1100, 800);
        shown->show();
        return shown;
    }
    static QString stored(const QString& relative) { return QStringLiteral("stores/") + kStoreId + u'/' + relative; }
    static void put(state::ProviderContainer& on, const QString& relative, const QVariantMap& fields)
    {
        await(on.read(documentStoreProvider)->set(stored(relative), fields));
    }
    static bool has(state::ProviderContainer& on, const QString& relative)
    {
        return await(on.read(documentStoreProvider)->get(stored(relative))).exists;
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
    suppliers::SuppliersScreen* listB = nullptr;
    suppliers::SupplierDetailScreen* detail = nullptr;
};

TEST_F(SupplierWalk, ImportSearchOpenAndEditWhileTheOtherDeviceEditsAnotherField)
{
    state::ProviderContainer& onA = device(a, QStringLiteral("device-a"));
    state::ProviderContainer& onB = device(b, QStringLiteral("device-b"));
    Supplier acme = Supplier::create(QStringLiteral("ACME WINES"));
    acme.baContact = SupplierContact{QStringLiteral("Ann Lee"), std::nullopt, QStringLiteral("ann@acme.test")};
    // Added once A holds the store's first delivery, so no delivery made before the add
    // can take it off A's list again.
    await(onA.notifier(suppliersProvider).listed());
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

TEST_F(SupplierWalk, SearchLettersACardDeletedOnBothDevicesAndAnImportPreview)
{
    state::ProviderContainer& onA = device(a, QStringLiteral("device-a"));
    state::ProviderContainer& onB = device(b, QStringLiteral("device-b"));

    // 30 suppliers, four of them starting with B; Blackwood carries the brand searched.
    QList<Supplier> thirty;
    for (const char* name : {"Bellhaven", "Blackwood Spirits", "Bramble Imports", "brook & co"})
        thirty << Supplier::create(QString::fromUtf8(name));
    for (int i = 0; i < 26; ++i)
        thirty << Supplier::create(QStringLiteral("Supplier %1").arg(i, 2, 10, QLatin1Char('0')));
    Supplier& blackwood = thirty[1];
    blackwood.brands = {QStringLiteral("Speyside Malt"), QStringLiteral("Harbour Gin")};
    blackwood.casePolicy = CasePolicy::splitCase;
    blackwood.moqValue = 250;
    blackwood.vatNumber = QStringLiteral("GB123456789");
    blackwood.companyRegNumber = QStringLiteral("01234567");
    blackwood.priceLists = {PriceListRef::create(QStringLiteral("/lists/blackwood.csv"), QStringLiteral("2025"))};
    await(onA.notifier(suppliersProvider).importAll(thirty, {}));
    for (int i = 1; i <= 5; ++i) {
        Invoice invoice = Invoice::create({.invoiceDate = QDateTime(QDate(2025, 1, i), QTime(9, 0)),
            .supplierId = blackwood.id,
            .supplierName = blackwood.name,
            .amount = 100.0 * i,
            .dueDate = QDateTime(QDate(2025, 2, i), QTime(0, 0)),
            .invoiceNumber = QStringLiteral("BW-%1").arg(i)});
        put(onA, QStringLiteral("invoices/") + invoice.id, invoice.toMap());
    }
    for (const char* variant : {"11", "12"}) {
        ReorderThreshold rule;
        rule.variantId = QStringLiteral("gid://shopify/ProductVariant/") + QLatin1String(variant);
        rule.supplierId = blackwood.id;
        rule.threshold = 3;
        put(onA, QStringLiteral("reorder_thresholds/") + QLatin1String(variant), rule.toMap());
    }

    list = listOn(onA);
    ASSERT_TRUE(processUntil([&] { return onB.read(suppliersProvider).size() == 30; }, 10000));
    listB = listOn(onB);
    EXPECT_EQ(list->shownIds().size(), 30);
    EXPECT_EQ(listB->shownIds().size(), 30);

    // A brand finds its supplier; "B" keeps the names starting with either case of it.
    list->searchField()->setText(QStringLiteral("speyside"));
    EXPECT_EQ(list->shownIds(), QStringList{blackwood.id});
    list->searchField()->clear();
    EXPECT_FALSE(list->letterChip(QLatin1Char('Q'))->isEnabled());
    list->letterChip(QLatin1Char('B'))->click();
    EXPECT_EQ(list->shownIds(),
        (QStringList{thirty[0].id, thirty[1].id, thirty[2].id, thirty[3].id}));
    EXPECT_TRUE(list->letterChip(QLatin1Char('B'))->isSelected());

    // Blackwood's card: its terms, its standing and its five unpaid invoices.
    ASSERT_TRUE(processUntil([&] {
        const std::optional<suppliers::SupplierCardView> card = list->cardOf(blackwood.id);
        return card && card->outstanding && card->outstanding->count == 5;
    }, 10000));
    const suppliers::SupplierCardView card = *list->cardOf(blackwood.id);
    QStringList chips;
    for (const suppliers::CardChip& chip : card.chips)
        chips << chip.text;
    EXPECT_EQ(chips, (QStringList{"Split case", "MoQ: £250", "1 price list"}));
    EXPECT_EQ(card.brands, "Speyside Malt, Harbour Gin");
    QStringList pills;
    for (const suppliers::CardPill& pill : card.standing.compliance)
        pills << pill.text;
    EXPECT_EQ(pills, (QStringList{"No AWRS reference", "Never checked"}));
    ASSERT_TRUE(card.standing.prices);
    EXPECT_EQ(card.standing.prices->text, "No price list imported");
    EXPECT_EQ(card.outstanding->totalPence, 150'000);
    EXPECT_EQ(card.outstanding->overdue, 5);
    EXPECT_EQ(card.outstanding->rows.value(0).invoiceNumber, "BW-5");
    EXPECT_EQ(card.outstanding->more, 1);

    // Deleted from its card after the question: gone on both, its rules with it.
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, list->deleteButtonRect(blackwood.id).center());
    QMessageBox* box = nullptr;
    ASSERT_TRUE(processUntil([&] {
        box = list->findChild<QMessageBox*>(QStringLiteral("confirmDelete"));
        return box && box->isVisible();
    }));
    EXPECT_EQ(box->windowTitle(), "Delete Blackwood Spirits?");
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QLatin1String("Delete"))
            button->click();
    EXPECT_FALSE(list->shownIds().contains(blackwood.id));
    ASSERT_TRUE(processUntil([&] { return !listB->shownIds().contains(blackwood.id); }, 10000));
    EXPECT_EQ(listB->shownIds().size(), 29);
    ASSERT_TRUE(processUntil([&] { return !has(onA, QStringLiteral("reorder_thresholds/11")); }, 10000));
    EXPECT_FALSE(has(onA, QStringLiteral("reorder_thresholds/12")));
    EXPECT_FALSE(has(onA, QStringLiteral("suppliers/") + blackwood.id));

    // A list: one known supplier with a new BA e-mail, one whose lead time alone changes
    // (its notes already say so), one new, one unchanged and a blank row.
    const Supplier bramble = *held(onA, thirty[2].name);
    Supplier edited = bramble;
    edited.orderProcessNotes = QStringLiteral("2 day lead");
    await(onA.notifier(suppliersProvider).update(bramble, edited));
    QFile file(dir.filePath(QStringLiteral("suppliers.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name,Type,Region,BA,BA email,BA phone,Orders,Min order,Brands,Notes,Website\n"
               "Bellhaven,,,Bo,bo@bellhaven.test\n"
               "bramble imports,,,,,,,2 day lead\n"
               "Cairn Cellars,,,Cat,,,,6 case min,\"Cairn Gin, Cairn Rum\"\n"
               "Supplier 03\n"
               ",,,,\n");
    file.close();
    auto importing = list->importFile(file.fileName());
    suppliers::ImportPreviewDialog* preview = nullptr;
    ASSERT_TRUE(processUntil([&] {
        preview = list->findChild<suppliers::ImportPreviewDialog*>();
        return preview && preview->isVisible();
    }));
    EXPECT_EQ(preview->countTexts(), (QStringList{"1 new", "2 updated", "1 unchanged", "1 skipped"}));
    QStringList rows;
    for (const suppliers::PreviewRow* row : preview->rows())
        rows << row->tag() + u' ' + row->name() + QStringLiteral(": ") + row->detail();
    EXPECT_EQ(rows, (QStringList{"NEW Cairn Cellars: Cat · Cairn Gin, Cairn Rum · MoQ: 6",
                        "UPDATE Bellhaven: contact → Bo, email → bo@bellhaven.test", "UPDATE Bramble Imports: lead time → 2 days"}));
    EXPECT_EQ(preview->importButton()->text(), "Import 3 suppliers");
    preview->importButton()->click();
    await(std::move(importing));
    ASSERT_TRUE(processUntil([&] { return held(onB, QStringLiteral("Cairn Cellars")).has_value(); }, 10000));
    const auto leadTime = [&] {
        for (const Supplier& s : onB.read(suppliersProvider))
            if (s.id == bramble.id)
                return s.leadTimeDays;
        return std::optional<int>();
    };
    EXPECT_TRUE(processUntil([&] { return leadTime() == 2; }, 10000));
}

} // namespace
