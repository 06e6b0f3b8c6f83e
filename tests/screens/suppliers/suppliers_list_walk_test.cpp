#include "app/area_list.h"
#include "models/payables/invoice.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "platform/document_store/local_document_store.h"
#include "providers/area_registry.h"
#include "providers/auth_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "providers/suppliers/catalogue_device.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/import_preview_dialog.h"
#include "screens/suppliers/letter_filter_strip.h"
#include "screens/suppliers/suppliers_screen.h"
#include "support/core/second_device.h"

#include <QFile>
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

QString stored(const QString& relative) { return QStringLiteral("stores/") + kStoreId + u'/' + relative; }

// Two devices of the shop on two connections to one embedded store file, both with the
// one fake online store, each showing the suppliers list.
struct SuppliersListWalk : ::testing::Test {
    void SetUp() override { platform::CrashLog::init(); }
    void TearDown() override
    {
        delete listB;
        delete listA;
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
    static suppliers::SuppliersScreen* listOn(state::ProviderContainer& container)
    {
        auto* list = new suppliers::SuppliersScreen(container);
        list->resize(1100, 800);
        list->show();
        return list;
    }
    void put(state::ProviderContainer& on, const QString& relative, const QVariantMap& fields)
    {
        await(on.read(documentStoreProvider)->set(stored(relative), fields));
    }
    static bool has(state::ProviderContainer& on, const QString& relative)
    {
        return await(on.read(documentStoreProvider)->get(stored(relative))).exists;
    }
    static QString idOf(state::ProviderContainer& on, const QString& name)
    {
        for (const Supplier& s : on.read(suppliersProvider))
            if (s.name == name)
                return s.id;
        return QString();
    }

    QTemporaryDir dir;
    test::CatalogueShop shop;
    test::SecondDevice a;
    test::SecondDevice b;
    suppliers::SuppliersScreen* listA = nullptr;
    suppliers::SuppliersScreen* listB = nullptr;
};

TEST_F(SuppliersListWalk, SearchLettersACardDeleteOnBothDevicesAndAnImportPreview)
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

    listA = listOn(onA);
    ASSERT_TRUE(processUntil([&] { return onB.read(suppliersProvider).size() == 30; }, 10000));
    listB = listOn(onB);
    EXPECT_EQ(listA->shownIds().size(), 30);
    EXPECT_EQ(listB->shownIds().size(), 30);

    // A brand finds its supplier; "B" keeps the names starting with either case of it.
    listA->searchField()->setText(QStringLiteral("speyside"));
    EXPECT_EQ(listA->shownIds(), QStringList{blackwood.id});
    listA->searchField()->clear();
    EXPECT_FALSE(listA->letterChip(QLatin1Char('Q'))->isEnabled());
    listA->letterChip(QLatin1Char('B'))->click();
    EXPECT_EQ(listA->shownIds(),
        (QStringList{thirty[0].id, thirty[1].id, thirty[2].id, thirty[3].id}));
    EXPECT_TRUE(listA->letterChip(QLatin1Char('B'))->isSelected());

    // Blackwood's card: its terms, its standing and its five unpaid invoices.
    ASSERT_TRUE(processUntil([&] {
        const std::optional<suppliers::SupplierCardView> card = listA->cardOf(blackwood.id);
        return card && card->outstanding && card->outstanding->count == 5;
    }, 10000));
    const suppliers::SupplierCardView card = *listA->cardOf(blackwood.id);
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
    QTest::mouseClick(listA->list()->viewport(), Qt::LeftButton, {}, listA->deleteButtonRect(blackwood.id).center());
    QMessageBox* box = nullptr;
    ASSERT_TRUE(processUntil([&] {
        box = listA->findChild<QMessageBox*>(QStringLiteral("confirmDelete"));
        return box && box->isVisible();
    }));
    EXPECT_EQ(box->windowTitle(), "Delete Blackwood Spirits?");
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QLatin1String("Delete"))
            button->click();
    EXPECT_FALSE(listA->shownIds().contains(blackwood.id));
    ASSERT_TRUE(processUntil([&] { return !listB->shownIds().contains(blackwood.id); }, 10000));
    EXPECT_EQ(listB->shownIds().size(), 29);
    ASSERT_TRUE(processUntil([&] { return !has(onA, QStringLiteral("reorder_thresholds/11")); }, 10000));
    EXPECT_FALSE(has(onA, QStringLiteral("reorder_thresholds/12")));
    EXPECT_FALSE(has(onA, QStringLiteral("suppliers/") + blackwood.id));

    // A list: one known supplier with a new BA e-mail, one whose lead time alone changes
    // (its notes already say so), one new, one unchanged and a blank row.
    const QList<Supplier> held = onA.read(suppliersProvider);
    const Supplier bramble = *std::find_if(held.begin(), held.end(), [&](const Supplier& s) { return s.id == thirty[2].id; });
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
    auto importing = listA->importFile(file.fileName());
    suppliers::ImportPreviewDialog* preview = nullptr;
    ASSERT_TRUE(processUntil([&] {
        preview = listA->findChild<suppliers::ImportPreviewDialog*>();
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
    ASSERT_TRUE(processUntil([&] { return !idOf(onB, QStringLiteral("Cairn Cellars")).isEmpty(); }, 10000));
    const auto leadTime = [&] {
        for (const Supplier& s : onB.read(suppliersProvider))
            if (s.id == bramble.id)
                return s.leadTimeDays;
        return std::optional<int>();
    };
    EXPECT_TRUE(processUntil([&] { return leadTime() == 2; }, 10000));
}

} // namespace
