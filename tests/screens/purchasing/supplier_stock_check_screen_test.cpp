/*
 * Tests the stock check of one supplier, where counts typed against the expected stock give a
 * difference for each row, a summary and a PDF. A count goes into the model, and the difference
 * cell, the summary texts and the PDF button all follow from it at once. Most counts are entered
 * through typeCount, but one goes through the table's own field to cover the editor. The export
 * hands its file to a launcher that merely records the address, and the test opens the file from
 * there. Rows are addressed by number, which relies on their order by the supplier's product
 * names.
 */
#include "screens/purchasing/supplier_stock_check_screen.h"

#include "providers/online_store/products_provider.h"
#include "providers/platform_providers.h"
#include "screens/purchasing/stock_check_model.h"
#include "screens/purchasing/supplier_buying_fixture.h"
#include "support/desktop_stand_ins.h"
#include "support/pdf_pages.h"
#include "widgets/page_header.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace ravelin;
using namespace ravelin::test;
using purchasing::StockCheckModel;
using purchasing::SupplierStockCheckScreen;

namespace {

struct SupplierStockCheckTest : SupplierBuyingFixture {
    // The recording launcher takes the desktop's place, so an exported PDF is noted and not opened
    // in a viewer.
    std::vector<state::ProviderOverride> moreOverrides() override
    {
        return {state::overrideWithValue<std::shared_ptr<platform::DesktopLauncher>>(desktopLauncherProvider, launcher)};
    }
    SupplierStockCheckScreen* open(const QString& supplierId)
    {
        auto* screen = new SupplierStockCheckScreen(*container, supplierId, &window);
        screen->resize(900, 900);
        screen->show();
        // The rows are made again once the shop catalogue has loaded.
        EXPECT_TRUE(processUntil([&] {
            return container->read(productsProvider).valueOr({}).size() == 3
                && (screen->model()->rows().isEmpty() || screen->model()->rows().constFirst().title.endsWith("70cl"));
        }));
        return screen;
    }
    static QString cell(SupplierStockCheckScreen* screen, int row, int column, int role = Qt::DisplayRole)
    {
        return screen->model()->index(row, column).data(role).toString();
    }
    static QColor diffColour(SupplierStockCheckScreen* screen, int row)
    {
        return screen->model()->index(row, StockCheckModel::DiffColumn).data(Qt::ForegroundRole).value<QColor>();
    }

    // Shared with the container, so the test can read the recorded addresses. It is made with the
    // fixture and is therefore there when the overrides are asked for.
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
};

TEST_F(SupplierStockCheckTest, ASupplierWithoutMappedProductsHasNothingToCount)
{
    SupplierStockCheckScreen* screen = open("svc");
    EXPECT_EQ(screen->header()->title(), "Stock Check — Ledger & Co");
    // isVisibleTo asks whether the label would show if the screen did, so the answer doesn't
    // depend on the window around it.
    EXPECT_TRUE(screen->emptyText()->isVisibleTo(screen));
    EXPECT_EQ(screen->emptyText()->text(), "No mapped products.\nMap products in the Catalogue tab first.");
    EXPECT_FALSE(screen->pdfButton()->isVisibleTo(screen));
}

TEST_F(SupplierStockCheckTest, CountsShowTheirDifferenceAndTheSummaryAtOnce)
{
    SupplierStockCheckScreen* screen = open("s1");
    ASSERT_EQ(screen->model()->rowCount(), 3);
    // By the supplier's names: Dark Rum, Hedgerow Gin, Sloe Gin.
    EXPECT_EQ(cell(screen, 0, StockCheckModel::ProductColumn), "Dark Rum 70cl");
    EXPECT_EQ(cell(screen, 1, StockCheckModel::ExpectedColumn), "4") << "3 at the shop and 1 at the bar";
    // Stock below zero is shown as it is and not raised to 0, which matters for the difference
    // further down.
    EXPECT_EQ(cell(screen, 2, StockCheckModel::ExpectedColumn), "-2");
    EXPECT_EQ(cell(screen, 0, StockCheckModel::CountedColumn), "—");
    EXPECT_EQ(screen->countedText()->text(), "0 / 3 counted");
    EXPECT_FALSE(screen->pdfButton()->isVisibleTo(screen));

    screen->typeCount(1, "1.5");
    EXPECT_FALSE(screen->pdfButton()->isVisibleTo(screen)) << "not a whole number: not counted";
    EXPECT_EQ(cell(screen, 1, StockCheckModel::DiffColumn), "");

    // Typed into the row's own field, as staff do.
    const QModelIndex ginCount = screen->model()->index(1, StockCheckModel::CountedColumn);
    screen->table()->setCurrentIndex(ginCount);
    QLineEdit* field = nullptr;
    // The editor appears only after the cell has become current, so the field is looked for until
    // it exists.
    ASSERT_TRUE(processUntil([&] { return (field = screen->table()->findChild<QLineEdit*>("stockCountField")) != nullptr; }));
    field->clear();
    QTest::keyClicks(field, "4x");
    EXPECT_EQ(field->text(), "4") << "only digits can be typed";
    // The difference is counted minus expected, 4 - 4. A count that agrees shows "+0" in green,
    // while a row without a count shows nothing.
    EXPECT_EQ(cell(screen, 1, StockCheckModel::DiffColumn), "+0");
    EXPECT_EQ(diffColour(screen, 1), QColor(0x2E, 0x7D, 0x32));
    EXPECT_EQ(screen->countedText()->text(), "1 / 3 counted");
    // A row that agrees is counted but is no discrepancy, so that text stays hidden.
    EXPECT_FALSE(screen->discrepanciesText()->isVisibleTo(screen));
    EXPECT_TRUE(screen->pdfButton()->isVisibleTo(screen));

    // 0 is a real count and not an empty one: 0 - 3 gives -3, in the colour for too little.
    screen->typeCount(0, "0");
    EXPECT_EQ(cell(screen, 0, StockCheckModel::DiffColumn), "-3");
    EXPECT_EQ(diffColour(screen, 0), QColor(0xC6, 0x28, 0x28));
    EXPECT_EQ(screen->discrepanciesText()->text(), "1 discrepancy");
    screen->typeCount(2, "7");
    // 7 - (-2) = +9, in the colour for too much.
    EXPECT_EQ(cell(screen, 2, StockCheckModel::DiffColumn), "+9");
    EXPECT_EQ(diffColour(screen, 2), QColor(0x15, 0x65, 0xC0));
    EXPECT_EQ(screen->discrepanciesText()->text(), "2 discrepancies");
    // An emptied field makes the row uncounted again, which takes it out of both numbers.
    screen->typeCount(2, "");
    EXPECT_EQ(screen->countedText()->text(), "2 / 3 counted");
    EXPECT_EQ(screen->discrepanciesText()->text(), "1 discrepancy");
}

TEST_F(SupplierStockCheckTest, ThePdfListsEveryRowUnderTheSuppliersFileName)
{
    SupplierStockCheckScreen* screen = open("s1");
    // The gin's 4 agrees and the rum's 1 is 2 short of 3, so the PDF must say 2/3 counted and 1
    // discrepancy.
    screen->typeCount(1, "4");
    screen->typeCount(0, "1");
    screen->pdfButton()->click();
    // The address is recorded during the export, so its end is awaited as well.
    ASSERT_TRUE(processUntil([&] { return launcher->urls.size() == 1 && !screen->isExporting(); }));
    EXPECT_TRUE(screen->pdfButton()->isVisibleTo(screen));
    const QString path = launcher->urls.front().toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), "stock_check_Speyside_Traders_" + now.date().toString("yyyyMMdd") + ".pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const RenderedPdf pdf = renderPdf(file.readAll());
    // Pages are joined and runs of white space reduced to one space, so a line break in the PDF
    // can't split an expected phrase.
    const QString words = pdf.pageTexts.join(u' ').simplified();
    for (const char* expected : {"Stock Check — Speyside Traders", "2/3 counted | 1 discrepancy", "02/06/2025",
             "Dark Rum 70cl", "Hedgerow Gin 70cl", "Sloe Gin 70cl"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(expected))) << expected << " in " << words.toStdString();
    // An uncounted row has a dash for its count and another for its difference, where the table on
    // the screen leaves the difference empty.
    EXPECT_EQ(words.count(QStringLiteral("—")), 1 + 2) << "the title's dash, and the uncounted sloe gin's two";
}

} // namespace
