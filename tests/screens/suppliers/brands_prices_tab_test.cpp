#include "screens/suppliers/brands_prices_tab.h"

#include "screens/suppliers/price_list_standing_banner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using suppliers::BrandsPricesTab;
using suppliers::PriceListStandingBanner;

namespace {

QDateTime on(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(10, 0)); }

SupplierProduct row(const QString& priceListId, const QDateTime& importedAt)
{
    SupplierProduct product;
    product.id = priceListId + importedAt.toString(Qt::ISODate);
    product.supplierId = QStringLiteral("S1");
    product.priceListId = priceListId;
    product.importedAt = importedAt;
    return product;
}

TEST(PriceListStandingBannerTest, ShowsTheStandingByFreshness)
{
    const QList<SupplierProduct> listed{row(QStringLiteral("list-1"), on(2025, 1, 1))};
    const QList<SupplierProduct> invoiced{row(SupplierProduct::kInvoiceImport, on(2025, 3, 1))};
    struct Case {
        const char* name;
        QList<SupplierProduct> rows;
        QDateTime now;
        QString icon; // empty: no banner
        QString message;
        QString detail;
    };
    const QList<Case> cases{
        {"well before due", listed, on(2025, 3, 15), {}, {}, {}},
        {"due within a month", listed, on(2025, 4, 10), "schedule", "Price list due for a refresh — ask for the current one",
            "Last imported 1 Jan 2025 · due 1 May 2025"},
        {"past due", listed, on(2025, 6, 10), "running_with_errors", "Price list 5 months old — import a new one",
            "Last imported 1 Jan 2025 · was due 1 May 2025"},
        {"invoice rows only", invoiced, on(2025, 6, 10), "price_change",
            "Only invoice imports — no price list has been imported",
            "Prices here came from invoices, which cover only what was bought — not the supplier's full range."},
        {"no rows", {}, on(2025, 6, 10), "price_change", "No price list imported", {}},
    };
    QWidget host;
    auto* banner = new PriceListStandingBanner(&host);
    host.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        banner->setStanding(priceListStanding(c.rows, c.now), c.now);
        EXPECT_EQ(banner->isVisible(), !c.icon.isEmpty());
        EXPECT_EQ(banner->iconName(), c.icon);
        if (c.icon.isEmpty())
            continue;
        EXPECT_EQ(banner->message()->text(), c.message);
        EXPECT_EQ(banner->detail()->isVisible(), !c.detail.isEmpty());
        EXPECT_EQ(banner->detail()->text(), c.detail);
    }
    banner->setStanding(std::nullopt, on(2025, 6, 10));
    EXPECT_FALSE(banner->isVisible());
}

TEST(BrandsPricesTabTest, FileKindsGoByTheLastPointInAnyCase)
{
    const QList<std::pair<QString, QString>> cases{{"/lists/Autumn.PDF", "picture_as_pdf"},
        {"/lists/Autumn 2025.XLSX", "table_chart"}, {"C:\\lists\\old.xls", "table_chart"}, {"/lists/a.v2.csv", "grid_on"},
        {"/lists/terms.docx", "attach_file"}, {"/lists/noextension", "attach_file"}, {"/lists.d/csv", "attach_file"}};
    for (const auto& [path, icon] : cases)
        EXPECT_EQ(suppliers::priceListFileIcon(path), icon) << path.toStdString();
}

// The tab over a window, with every action recorded.
struct BrandsPricesTabFixture : ::testing::Test {
    void SetUp() override
    {
        BrandsPricesTab::Actions actions{
            .addBrand = [this] { calls << QStringLiteral("add"); },
            .removeBrand = [this](const QString& brand) { calls << QStringLiteral("remove brand ") + brand; },
            .attach = [this] { calls << QStringLiteral("attach"); },
            .import = [this] { calls << QStringLiteral("import"); },
            .reimport = [this](const QString& id) { calls << QStringLiteral("reimport ") + id; },
            .openFile = [this](const QString& path) { calls << QStringLiteral("open ") + path; },
            .removePriceList = [this](const QString& id) { calls << QStringLiteral("remove list ") + id; },
        };
        tab = new BrandsPricesTab(std::move(actions), [] { return on(2025, 6, 10); }, &window);
        window.resize(800, 600);
        tab->resize(800, 600);
        window.show();
    }
    template <typename T>
    QList<T*> visible(QWidget* within, const QString& name)
    {
        // Widgets added to a shown page show once the event loop runs.
        QCoreApplication::processEvents();
        QList<T*> shown;
        for (T* each : within->findChildren<T*>(name))
            if (each->isVisibleTo(&window))
                shown << each;
        return shown;
    }

    QWidget window;
    BrandsPricesTab* tab = nullptr;
    QStringList calls;
};

TEST_F(BrandsPricesTabFixture, ImportsAreOfferedOnlyOnceStoredAndEveryRowActsOnItsEntry)
{
    const QList<PriceListRef> lists{PriceListRef::create("/lists/autumn.csv", "Autumn", QString("L1")),
        PriceListRef::create("/lists/winter.XLSX", "Winter", QString("L2"))};
    EXPECT_TRUE(tab->noPriceLists()->isVisibleTo(&window));
    tab->showLists({}, lists);
    EXPECT_FALSE(tab->noPriceLists()->isVisibleTo(&window));

    // A new supplier: "Attach" only, and no banner.
    EXPECT_TRUE(tab->attachButton()->isVisibleTo(&window));
    EXPECT_FALSE(tab->importButton()->isVisibleTo(&window));
    EXPECT_TRUE(visible<QToolButton>(tab->priceListRows(), "priceSheetReimport").isEmpty());
    EXPECT_FALSE(tab->banner()->isVisibleTo(&window));

    tab->setImportable(true);
    tab->setStanding(PriceListStanding{});
    EXPECT_TRUE(tab->banner()->isVisibleTo(&window));
    EXPECT_EQ(tab->banner()->message()->text(), "No price list imported");
    tab->importButton()->click();
    tab->attachButton()->click();
    const QList<QToolButton*> reimports = visible<QToolButton>(tab->priceListRows(), "priceSheetReimport");
    ASSERT_EQ(reimports.size(), 2);
    EXPECT_EQ(reimports[0]->toolTip(), "Re-import (remembers mapping)");
    reimports[1]->click();
    const QList<QToolButton*> opens = visible<QToolButton>(tab->priceListRows(), "priceListOpen");
    ASSERT_EQ(opens.size(), 2);
    EXPECT_EQ(opens[0]->toolTip(), "Open file");
    opens[0]->click();
    visible<QToolButton>(tab->priceListRows(), "priceListRemove").at(1)->click();
    EXPECT_EQ(calls, (QStringList{"import", "attach", "reimport L2", "open /lists/autumn.csv", "remove list L2"}));

    const QList<QLabel*> kinds = visible<QLabel>(tab->priceListRows(), "priceListKind");
    ASSERT_EQ(kinds.size(), 2);
    EXPECT_EQ(kinds[1]->property("iconName").toString(), "table_chart");

    // Lists shown again keep the imports offered.
    tab->showLists({}, {lists[0]});
    EXPECT_EQ(visible<QToolButton>(tab->priceListRows(), "priceSheetReimport").size(), 1);
}

TEST_F(BrandsPricesTabFixture, BrandsAreChipsAndTheEntryCapitalisesEachWord)
{
    EXPECT_FALSE(tab->brandChips()->isVisibleTo(&window));
    tab->showLists({"Anchor Rum", "Zed Gin"}, {});
    QList<QToolButton*> removes = visible<QToolButton>(tab->brandChips(), "brandRemove");
    ASSERT_EQ(removes.size(), 2);
    removes[1]->click();

    QTest::keyClicks(tab->brandInput(), "old tom gin");
    EXPECT_EQ(tab->brandInput()->text(), "Old Tom Gin");
    QTest::keyClick(tab->brandInput(), Qt::Key_Return);
    tab->findChild<QPushButton*>("brandAdd")->click();
    EXPECT_EQ(calls, (QStringList{"remove brand Zed Gin", "add", "add"}));
}

} // namespace
