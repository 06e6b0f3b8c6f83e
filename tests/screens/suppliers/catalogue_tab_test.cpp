#include "screens/suppliers/catalogue_tab.h"

#include "fakes/fake_shopify_store.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/detached_task.h"
#include "providers/auth_provider.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/suppliers/supplier_suggestions_provider.h"
#include "repositories/pricing/firestore_price_label_repository.h"
#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"
#include "screens/suppliers/catalogue_filter_chip.h"
#include "screens/suppliers/catalogue_list_model.h"
#include "screens/suppliers/catalogue_row_delegate.h"
#include "screens/suppliers/mapping_sheet.h"
#include "screens/suppliers/rrp_prices_dialog.h"
#include "supplier_dialog_fixture.h"
#include "utils/export_service/file_read_limits.h"

#include <QAbstractButton>
#include "widgets/progress_ring.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using suppliers::CatalogueTab;

namespace {

const QString kSupplier = QStringLiteral("S1");

SupplierProduct mappedRow(const QString& name, const QString& product, const QString& variant)
{
    SupplierProduct row = catalogueRow(kSupplier, std::nullopt, name);
    row.shopifyProductId = product;
    row.shopifyVariantId = variant;
    return row;
}

// The catalogue tab of one supplier over a window, on one device whose products come
// from the fake online store.
class CatalogueTabTest : public SupplierDialogFixture {
protected:
    ~CatalogueTabTest() override
    {
        delete tab;
        if (started)
            processUntil([&] { return !container().read(productsProvider).isLoading(); });
    }

    // Stores the rows, starts the device (connected or not), downloads the shop's
    // products and opens the tab.
    void open(const QList<SupplierProduct>& rows, bool connected = true)
    {
        for (const SupplierProduct& row : rows)
            await(local->set(collection() + "/" + row.id, row.toMap()));
        device.start({refusing, kStore, connected ? online.client : nullptr, {auth()}});
        started = true;
        ASSERT_TRUE(device.loadedFromStore());
        if (connected)
            download();
        router.setState({AuthStatus::loggedIn, false, true, false});
        window.resize(1200, 800);
        tab = new CatalogueTab(container(), router, kSupplier, &window);
        tab->resize(1200, 800);
        window.show();
        tab->show();
    }
    void download()
    {
        await(container().notifier(productsProvider).downloadAll());
        ASSERT_TRUE(processUntil([&] {
            return container().read(allProductsCachedProvider).valueOr({}).size() == online.shop.productIds().size();
        }));
    }
    state::ProviderOverride auth()
    {
        return state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
            std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), "device-a"));
    }
    qsizetype suggestionCount()
    {
        return container().read(supplierSuggestionsProvider(kSupplier)).size();
    }

    QRect rectOf(const QString& id)
    {
        const int row = tab->model()->rowOf(id);
        EXPECT_GE(row, 0) << "not listed: " << id.toStdString();
        tab->list()->doItemsLayout();
        tab->list()->scrollTo(tab->model()->index(row));
        return tab->list()->visualRect(tab->model()->index(row));
    }
    void clickAt(const QPoint& at) { QTest::mouseClick(tab->list()->viewport(), Qt::LeftButton, {}, at); }
    void tick(const QString& id) { clickAt(suppliers::catalogueRowGeometry(rectOf(id), true).check.center()); }
    void openByClick(const QString& id) { clickAt(suppliers::catalogueRowGeometry(rectOf(id), true).body.center()); }

    template <typename T>
    T* waitFor()
    {
        T* found = nullptr;
        processUntil([&] {
            found = window.findChild<T*>();
            return found && found->isVisible();
        });
        return found;
    }
    QMessageBox* box(const QString& title)
    {
        QMessageBox* found = nullptr;
        processUntil([&] {
            for (QMessageBox* each : window.findChildren<QMessageBox*>())
                if (each->isVisible() && each->windowTitle() == title)
                    found = each;
            return found != nullptr;
        });
        return found;
    }
    static void press(QMessageBox* box, const QString& label)
    {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == label)
                button->click();
    }
    ::testing::AssertionResult shows(const QString& text)
    {
        if (processUntil([&] {
                for (const QLabel* label : window.findChildren<QLabel*>())
                    if (label->text() == text && label->isVisible())
                        return true;
                return false;
            }))
            return ::testing::AssertionSuccess();
        QStringList messages;
        for (const QLabel* label : window.findChildren<QLabel*>("transientMessage"))
            messages.append(label->text());
        return ::testing::AssertionFailure() << "shown: " << messages.join(" | ").toStdString();
    }
    QString mapped() { return tab->mappedCount()->isVisible() ? tab->mappedCount()->text() : QString(); }
    std::optional<SupplierProduct> held(const QString& id)
    {
        for (const SupplierProduct& row : device.rows())
            if (row.id == id)
                return row;
        return std::nullopt;
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    CatalogueShop online;
    navigation::Router router{std::make_shared<navigation::RouteTable>()};
    CatalogueTab* tab = nullptr;
    bool started = false;
};

TEST_F(CatalogueTabTest, MapsBacksUpRestoresAndPricesTheSupplierRows)
{
    QList<SupplierProduct> rows;
    const QStringList numbers{"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven",
        "Twelve"};
    QStringList shelfVariants;
    for (const QString& number : numbers) {
        const QString product = online.shop.addProduct("Shelf Product " + number, {"20.00"});
        shelfVariants.append(online.shop.product(product).variantIds[0]);
        rows.append(mappedRow("Mapped " + number, product, shelfVariants.last()));
    }
    rows[0].rrp = 27.5;
    rows[1].rrp = 32;
    const QString glen = online.shop.addProduct("Glenfoo Single Malt 70cl");
    const QString kraken = online.shop.addProduct("Kraken Spiced Rum");
    const QString harbour = online.shop.addProduct("Harbour Navy Gin");
    const QString harbourVariant = online.shop.product(harbour).variantIds[0];
    online.shop.variant(harbourVariant).sku = "HNG-70";
    const SupplierProduct glenRow = catalogueRow(kSupplier, QString("GF1"), "Glenfoo Single Malt 70cl");
    const SupplierProduct glenGift = catalogueRow(kSupplier, QString("GF1G"), "Glenfoo Single Malt 70cl Gift");
    const SupplierProduct krakenRow = catalogueRow(kSupplier, QString("KR1"), "Kraken Spiced Rum");
    const SupplierProduct sheetRow = catalogueRow(kSupplier, QString("IS1"), "Item for sheet");
    rows.append({glenRow, glenGift, krakenRow, sheetRow});
    for (int i = 0; i < 24; ++i)
        rows.append(catalogueRow(kSupplier, QString("F%1").arg(i), QString("Zz filler %1").arg(100 + i)));
    SupplierProduct archived = mappedRow("Harbour Navy old", harbour, harbourVariant);
    archived.archived = true;
    rows.append(archived);
    open(rows);
    ASSERT_TRUE(processUntil([&] { return suggestionCount() == 3; }));

    EXPECT_EQ(mapped(), "12 / 40 mapped");
    EXPECT_EQ(tab->progress()->value(), 12);
    EXPECT_EQ(tab->progress()->maximum(), 40);
    EXPECT_EQ(tab->archivedButton()->text(), "Archived (1)");
    EXPECT_TRUE(tab->headerBox()->isVisible());
    EXPECT_FALSE(tab->acceptButton()->isVisible());

    // The sheet of a row finds the variant by SKU; the archived row holding it is asked about.
    openByClick(sheetRow.id);
    suppliers::MappingSheet* sheet = waitFor<suppliers::MappingSheet>();
    ASSERT_TRUE(sheet);
    QTest::keyClicks(sheet->searchField(), "hng-70");
    ASSERT_TRUE(processUntil([&] { return sheet->searchIndex() != nullptr; }));
    ASSERT_EQ(sheet->model()->rowCount(), 1);
    platform::startDetached(sheet->choose(0), "test");
    QMessageBox* question = box("Already mapped");
    ASSERT_TRUE(question);
    press(question, "Map anyway");
    ASSERT_TRUE(processUntil([&] { return !window.findChild<suppliers::MappingSheet*>(); }));
    EXPECT_EQ(held(sheetRow.id)->shopifyVariantId, harbourVariant);
    EXPECT_EQ(mapped(), "13 / 40 mapped");

    // Two selected suggestions naming one variant: the second is asked about and skipped.
    tick(glenRow.id);
    tick(glenGift.id);
    EXPECT_EQ(tab->selection().ids(), (QStringList{glenRow.id, glenGift.id}));
    EXPECT_EQ(tab->headerBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(tab->acceptButton()->text(), "Accept 2");
    EXPECT_EQ(tab->notStockedButton()->text(), "Not Stocked 2");
    tab->acceptButton()->click();
    question = box("Already mapped");
    ASSERT_TRUE(question);
    press(question, "Cancel");
    ASSERT_TRUE(shows("1 mapping confirmed · 1 skipped"));
    EXPECT_TRUE(tab->selection().isEmpty());
    EXPECT_EQ(mapped(), "14 / 40 mapped");
    EXPECT_FALSE(held(glenGift.id)->isMapped());

    tab->autoMapButton()->click();
    ASSERT_TRUE(shows("1 products auto-mapped"));
    EXPECT_EQ(held(krakenRow.id)->shopifyProductId, kraken);
    EXPECT_EQ(mapped(), "15 / 40 mapped");

    tab->backupButton()->click();
    EXPECT_FALSE(tab->backupButton()->isEnabled());
    EXPECT_FALSE(tab->restoreButton()->isEnabled());
    EXPECT_TRUE(tab->autoMapButton()->isVisible()) << "a backup hides no other control";
    EXPECT_FALSE(tab->busySpinner()->isVisible());
    ASSERT_TRUE(shows("Backed up mappings for 15 products to Shopify."));
    EXPECT_TRUE(tab->backupButton()->isEnabled());
    EXPECT_TRUE(processUntil([&] { return online.backupOf(kraken).contains("\"KR1\""); }));
    EXPECT_TRUE(online.backupOf(glen).contains("\"GF1\""));

    // With the backups downloaded, one mapping cleared comes back from them.
    download();
    platform::startDetached(tab->openRow(krakenRow.id), "test");
    sheet = waitFor<suppliers::MappingSheet>();
    ASSERT_TRUE(sheet);
    sheet->clearMappingButton()->click();
    ASSERT_TRUE(processUntil([&] { return !window.findChild<suppliers::MappingSheet*>(); }));
    EXPECT_EQ(mapped(), "14 / 40 mapped");
    tab->restoreButton()->click();
    QMessageBox* restored = box("Restore from Shopify");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->text().toStdString(),
        "1 mapping restored.\n14 already mapped (left unchanged).\n0 backup entries could not be matched.");
    EXPECT_FALSE(tab->restoreButton()->isEnabled());
    press(restored, "OK");
    ASSERT_TRUE(processUntil([&] { return tab->restoreButton()->isEnabled(); }));
    EXPECT_EQ(held(krakenRow.id)->shopifyVariantId, online.shop.product(kraken).variantIds[0]);
    EXPECT_EQ(mapped(), "15 / 40 mapped");

    // Two mapped rows with an RRP set their shop prices and queue their labels.
    tick(rows[0].id);
    tick(rows[1].id);
    EXPECT_EQ(tab->setRrpButton()->text(), "Set RRP Price (2)");
    EXPECT_FALSE(tab->acceptButton()->isVisible());
    tab->setRrpButton()->click();
    auto* dialog = waitFor<suppliers::RrpPricesDialog>();
    ASSERT_TRUE(dialog);
    dialog->updateButton()->click();
    ASSERT_TRUE(shows("2 prices updated. 2 labels queued."));
    EXPECT_EQ(online.shop.variant(shelfVariants[0]).price, "27.50");
    EXPECT_EQ(online.shop.variant(shelfVariants[1]).price, "32.00");
    const auto priceOf = [&](const QString& variantId) {
        for (const ProductRecord& product : container().read(allProductsCachedProvider).valueOr({}))
            for (const ProductVariant& variant : product->variants)
                if (variant.id == variantId)
                    return variant.price;
        return QString();
    };
    EXPECT_TRUE(processUntil([&] { return priceOf(shelfVariants[0]) == "27.50"; })) << priceOf(shelfVariants[0]).toStdString();
    EXPECT_EQ(priceOf(shelfVariants[1]), "32.00");
    EXPECT_EQ(await(container().read(priceLabelRepositoryProvider)->getAll()).records.size(), 2);
    EXPECT_TRUE(tab->selection().isEmpty());
    EXPECT_FALSE(tab->busySpinner()->isVisible());
    auto* viewLabels = window.findChild<QPushButton*>("stayingMessageAction");
    ASSERT_NE(viewLabels, nullptr);
    EXPECT_EQ(viewLabels->text(), "View Labels");
    viewLabels->click();
    EXPECT_EQ(router.location(), "/price-labels");
}

TEST_F(CatalogueTabTest, GroupsFiltersAndTheHeaderBox)
{
    const QString gin = online.shop.addProduct("Kestrel Gin");
    const QString ginVariant = online.shop.product(gin).variantIds[0];
    online.shop.addProduct("Atlantic Rum");
    SupplierProduct priced = mappedRow("Kestrel Gin 70cl", gin, ginVariant);
    priced.rrp = 30;
    const SupplierProduct rum = catalogueRow(kSupplier, QString("AR"), "atlantic rum");
    SupplierProduct shut = catalogueRow(kSupplier, QString("NS"), "Zebra Vodka");
    shut.notStocked = true;
    SupplierProduct shutToo = catalogueRow(kSupplier, QString("NT"), "Yak Whisky");
    shutToo.notStocked = true;
    open({priced, rum, shut, shutToo});
    ASSERT_TRUE(processUntil([&] { return suggestionCount() == 1; }));

    EXPECT_EQ(mapped(), "1 / 2 mapped");
    // Stocked rows in character-code order, then the collapsed header.
    const auto listed = [&] {
        QStringList names;
        for (int i = 0; i < tab->model()->rowCount() - 1; ++i)
            names.append(tab->model()->index(i).data().toString());
        return names;
    };
    EXPECT_EQ(listed(), (QStringList{"Kestrel Gin 70cl", "atlantic rum", "Not stocked (2)"}));
    tab->list()->doItemsLayout();
    clickAt(tab->list()->visualRect(tab->model()->index(2)).center());
    EXPECT_EQ(listed(), (QStringList{"Kestrel Gin 70cl", "atlantic rum", "Not stocked (2)", "Yak Whisky", "Zebra Vodka"}));

    // The row cards' texts.
    const suppliers::CatalogueRowView ginView = tab->model()->viewAt(0);
    EXPECT_TRUE(ginView.selectable);
    EXPECT_EQ(suppliers::shopifyStatusOf(ginView).kind, suppliers::ShopifyStatus::Kind::mapped);
    EXPECT_EQ(suppliers::shopifyStatusOf(ginView).title, "Kestrel Gin");
    EXPECT_TRUE(suppliers::shopifyStatusOf(ginView).lines.isEmpty());
    EXPECT_EQ(suppliers::shopifyStatusOf(ginView).prices, "Retail £10.00");
    EXPECT_EQ(suppliers::catalogueRowDetail(*ginView.row), "£10.00 · £10.00/btl · RRP £30.00");
    const suppliers::CatalogueRowView rumView = tab->model()->viewAt(1);
    EXPECT_EQ(suppliers::shopifyStatusOf(rumView).kind, suppliers::ShopifyStatus::Kind::suggested);
    EXPECT_EQ(suppliers::shopifyStatusOf(rumView).title, "Atlantic Rum");
    const suppliers::CatalogueRowView shutView = tab->model()->viewAt(3);
    EXPECT_FALSE(shutView.selectable);
    EXPECT_EQ(suppliers::shopifyStatusOf(shutView).title, "No suggestions");

    // The header box selects every suggestion; a mapped row with an RRP added keeps it
    // ticked, and changing it empties the whole selection.
    tab->headerBox()->click();
    EXPECT_EQ(tab->headerBox()->checkState(), Qt::Checked);
    tab->setRowSelected(priced.id, true);
    EXPECT_EQ(tab->headerBox()->checkState(), Qt::Checked);
    EXPECT_EQ(tab->acceptButton()->text(), "Accept 1");
    EXPECT_EQ(tab->setRrpButton()->text(), "Set RRP Price (1)");
    tab->headerBox()->click();
    EXPECT_TRUE(tab->selection().isEmpty());
    EXPECT_EQ(tab->headerBox()->checkState(), Qt::Unchecked);

    // A selected row whose RRP goes elsewhere leaves the selection.
    tab->setRowSelected(priced.id, true);
    EXPECT_TRUE(tab->setRrpButton()->isVisible());
    SupplierProduct unpriced = *held(priced.id);
    unpriced.rrp.reset();
    platform::startDetached(device.catalogue().updateProduct(unpriced), "test");
    EXPECT_TRUE(tab->selection().isEmpty());
    EXPECT_FALSE(tab->setRrpButton()->isVisible());

    // Chips: "Unmapped" leaves the not-stocked group out; a letter takes either case.
    tab->chip("Unmapped")->click();
    EXPECT_TRUE(tab->chip("Unmapped")->isSelected());
    EXPECT_EQ(listed(), (QStringList{"atlantic rum"}));
    tab->chip("Unmapped")->click();
    tab->chip("A")->click();
    EXPECT_FALSE(tab->chip("All")->isSelected());
    EXPECT_EQ(listed(), (QStringList{"atlantic rum"}));
    tab->chip("Z")->click();
    EXPECT_EQ(listed(), (QStringList{"Not stocked (1)", "Zebra Vodka"}));
    tab->chip("High")->click();
    EXPECT_TRUE(tab->emptyMessage()->isVisible());
    EXPECT_TRUE(shows("No products imported yet."));
    tab->chip("All")->click();
    tab->chip("High")->click();
    EXPECT_TRUE(tab->list()->isVisible());

    // The search: blanks filter nothing; the code counts.
    QTest::keyClicks(tab->searchField(), "   ");
    EXPECT_EQ(listed().size(), 5);
    tab->searchField()->clear();
    QTest::keyClicks(tab->searchField(), "ns");
    EXPECT_EQ(listed(), (QStringList{"Not stocked (1)", "Zebra Vodka"}));

    // Every row marked not stocked: no count and no bar, the rows behind the header.
    tab->searchField()->clear();
    tab->setRowSelected(rum.id, true);
    SupplierProduct repriced = *held(priced.id);
    repriced.rrp = 30;
    platform::startDetached(device.catalogue().updateProduct(repriced), "test");
    tab->setRowSelected(priced.id, true);
    EXPECT_EQ(tab->notStockedButton()->text(), "Not Stocked 1");
    tab->notStockedButton()->click();
    EXPECT_TRUE(shows("2 products marked as not stocked"));
    EXPECT_EQ(mapped(), "");
    EXPECT_FALSE(tab->progress()->isVisible());
    EXPECT_EQ(listed().first(), "Not stocked (4)");
    EXPECT_TRUE(held(priced.id)->isMapped());
}

TEST_F(CatalogueTabTest, FailuresAreShown)
{
    const SupplierProduct gin = catalogueRow(kSupplier, QString("G1"), "Kestrel Gin");
    open({gin}, false);

    tab->autoMapButton()->click();
    EXPECT_TRUE(shows("Auto-map failed: No Shopify products are loaded yet."));
    EXPECT_TRUE(tab->autoMapButton()->isVisible());

    tab->backupButton()->click();
    EXPECT_TRUE(shows("Backup failed: Shopify is not configured — cannot back up mappings."));

    tab->restoreButton()->click();
    QMessageBox* notice = box("Download products first");
    ASSERT_TRUE(notice);
    press(notice, "OK");

    refusing->refuseReads("supplier_catalogue");
    tab->refreshButton()->click();
    EXPECT_TRUE(shows("Refresh failed: " + RefusingStore::kRefusedRead));
    EXPECT_FALSE(tab->busySpinner()->isVisible());
    EXPECT_EQ(device.rows().size(), 1);

    struct Case {
        const char* name;
        QString file;
        QString shown;
    };
    const Case cases[] = {
        {"an older workbook", writeFile("map.XLS", "anything"),
            "Load mapping failed: Excel format unsupported. Only .xlsx files are supported"},
        {"over 10 MB", writeFile("big.csv", QByteArray(kMaxReadFileBytes + 1, 'a')),
            "Load mapping failed: The file is too large to read."},
        {"no such file", dir.filePath("missing.csv"), ""},
        {"a damaged workbook", writeFile("broken.xlsx", "PK\x03\x04 broken"), ""},
        {"a CSV file", writeFile("map.csv", "supplier code,sku\nG1,NONE\n"), "0 mapped, 1 need review"},
    };
    // While a file is chosen and read, a spinner stands in for the header's controls.
    QFileDialog* picker = tab->pickMappingFile();
    EXPECT_TRUE(tab->busySpinner()->isVisible());
    EXPECT_FALSE(tab->autoMapButton()->isVisible());
    EXPECT_FALSE(tab->backupButton()->isVisible());
    picker->reject();
    EXPECT_FALSE(tab->busySpinner()->isVisible());
    EXPECT_TRUE(tab->autoMapButton()->isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        await(tab->loadMappingFile(c.file));
        EXPECT_FALSE(tab->isBusy(CatalogueTab::Busy::loadingMapping));
        if (!c.shown.isEmpty()) {
            EXPECT_TRUE(shows(c.shown));
            continue;
        }
        // Its reason follows the action's prefix.
        EXPECT_TRUE(processUntil([&] {
            for (const QLabel* label : window.findChildren<QLabel*>("transientMessage"))
                if (label->text().startsWith("Load mapping failed: ") && label->text().size() > 21)
                    return true;
            return false;
        }));
    }
}

TEST_F(CatalogueTabTest, AcceptingStopsWhenTheTabGoesKeepingWhatWasAccepted)
{
    online.shop.addProduct("Glenfoo Single Malt 70cl");
    const QString kraken = online.shop.addProduct("Kraken Spiced Rum");
    const SupplierProduct glenRow = catalogueRow(kSupplier, QString("GF1"), "Glenfoo Single Malt 70cl");
    const SupplierProduct glenGift = catalogueRow(kSupplier, QString("GF1G"), "Glenfoo Single Malt 70cl Gift");
    const SupplierProduct krakenRow = catalogueRow(kSupplier, QString("KR1"), "Kraken Spiced Rum");
    open({glenRow, glenGift, krakenRow});
    ASSERT_TRUE(processUntil([&] { return suggestionCount() == 3; }));
    for (const SupplierProduct& row : {glenRow, krakenRow, glenGift})
        tab->setRowSelected(row.id, true);
    tab->acceptButton()->click();
    ASSERT_TRUE(box("Already mapped"));

    delete tab;
    tab = nullptr;
    ASSERT_TRUE(processUntil([&] { return held(krakenRow.id)->isMapped(); }));
    EXPECT_EQ(held(krakenRow.id)->shopifyProductId, kraken);
    EXPECT_TRUE(held(glenRow.id)->isMapped());
    EXPECT_FALSE(held(glenGift.id)->isMapped());
    EXPECT_TRUE(processUntil([&] { return storedRow(krakenRow.id)->isMapped() && storedRow(glenRow.id)->isMapped(); }));
}

TEST_F(CatalogueTabTest, ARowMappedOnOneDeviceShowsOnTheOtherAfterRefresh)
{
    const QString gin = online.shop.addProduct("Kestrel Gin");
    const QString ginVariant = online.shop.product(gin).variantIds[0];
    const SupplierProduct row = catalogueRow(kSupplier, QString("G1"), "Kestrel Gin");
    open({row});
    EXPECT_EQ(mapped(), "0 / 1 mapped");

    // Device A, on the same store file.
    CatalogueDevice a;
    a.start({std::make_shared<platform::LocalDocumentStore>(dir.filePath("store.sqlite")), kStore, online.client, {}});
    ASSERT_TRUE(a.loadedFromStore());
    await(a.catalogue().saveMapping(row.id, gin, ginVariant));
    ASSERT_TRUE(processUntil([&] { return online.backupOf(gin).contains("\"G1\""); }));

    tab->refreshButton()->click();
    ASSERT_TRUE(processUntil([&] { return mapped() == "1 / 1 mapped"; }));
    EXPECT_FALSE(tab->busySpinner()->isVisible());
    EXPECT_EQ(suppliers::shopifyStatusOf(tab->model()->viewAt(0)).title, "Kestrel Gin");
}

} // namespace

TEST_F(CatalogueTabTest, AChipTapSetsItsValueAndATapOnTheSelectedChipClearsIt)
{
    open({catalogueRow(kSupplier, QString("B1"), "Bramble Gin")});
    using suppliers::CatalogueFilterChip;
    const struct {
        QStringList taps;
        CatalogueFilter after;
        QStringList selected;
    } cases[] = {
        {{"Med"}, {.score = CatScoreFilter::med}, {"Med", "All"}},
        {{"Med", "Med"}, {}, {"All"}},
        {{"High", "Low"}, {.score = CatScoreFilter::low}, {"Low", "All"}},
        {{"B"}, {.letter = QChar(u'B')}, {"B"}},
        {{"B", "B"}, {}, {"All"}},
        {{"B", "All"}, {}, {"All"}},
        {{"All"}, {}, {"All"}},
        {{"Mapped", "Unmapped"}, {.mapping = CatMappingFilter::unmapped}, {"Unmapped", "All"}},
        {{"Not Stocked", "Not Stocked"}, {}, {"All"}},
        {{"Stocked", "Z", "Med"},
            {.letter = QChar(u'Z'), .stock = CatStockFilter::stocked, .score = CatScoreFilter::med}, {"Stocked", "Med", "Z"}},
    };
    for (const auto& c : cases) {
        const QString trace = c.taps.join(" then ");
        for (const QString& label : c.taps)
            tab->chip(label)->click();
        EXPECT_EQ(tab->filter().letter, c.after.letter) << trace.toStdString();
        EXPECT_EQ(tab->filter().mapping, c.after.mapping) << trace.toStdString();
        EXPECT_EQ(tab->filter().stock, c.after.stock) << trace.toStdString();
        EXPECT_EQ(tab->filter().score, c.after.score) << trace.toStdString();
        QStringList selected;
        for (CatalogueFilterChip* chip : tab->findChildren<CatalogueFilterChip*>())
            if (chip->isSelected())
                selected << chip->text();
        EXPECT_EQ(selected, c.selected) << trace.toStdString();
        // Back to every filter's neutral value for the next case.
        for (const QString& label : selected)
            if (label != "All")
                tab->chip(label)->click();
    }
}
