#include "screens/suppliers/price_sheet_import_screen.h"

#include "support/wait.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using suppliers::PriceSheetImportScreen;

TEST(PriceSheetImportScreenTest, ThePlainPageNamesTheSupplierAndTheCallerWaitsUntilItCloses)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    Supplier supplier;
    supplier.id = QStringLiteral("s1");
    supplier.name = QStringLiteral("Speyside Traders");
    bool closed = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await PriceSheetImportScreen::run(supplier, QStringLiteral("pl1"), &window);
        closed = true;
    };
    QCoro::Task<> running = run();
    PriceSheetImportScreen* page = nullptr;
    ASSERT_TRUE(test::processUntil([&] {
        page = window.findChild<PriceSheetImportScreen*>();
        return page && page->isVisible();
    }));
    EXPECT_EQ(page->windowTitle(), "Import Price Sheet — Speyside Traders");
    EXPECT_EQ(page->priceListId(), "pl1");
    EXPECT_FALSE(closed);
    page->closeButton()->click();
    ASSERT_TRUE(test::processUntil([&] { return closed; }));
    test::await(std::move(running));
}
