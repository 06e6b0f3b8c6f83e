/*
 * Drives the sales report tab through its real widgets: orders go into an in-process online store,
 * the tab reads them through a real client, and the tests then click chips, dialogs and export
 * buttons and compare the resulting text, files and records. The fixture pins the clock, so orders
 * must fall in April 2025 to be in the opening range, and they are added before the tab opens so
 * that its first read finds them. Reads and exports finish asynchronously, which is why results
 * are polled while events run. The last test needs no fixture and measures the contrast of the
 * tiles' colours.
 */
#include "screens/finance/sales/sales_report_tab.h"

#include "design/widgets/theme.h"
#include "fakes/fake_shopify_store.h"
#include "fakes/raw_http_server.h"
#include "models/app_theme_mode.h"
#include "models/branding_config.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/document_store/query.h"
#include "platform/file_storage/local_file_storage.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/sales/sales_report_providers.h"
#include "registry/application_areas.h"
#include "screens/finance/accounting/finance_accounting_screen.h"
#include "screens/finance/sales/sales_breakdown_table.h"
#include "screens/finance/sales/sales_report_body.h"
#include "screens/finance/sales/sales_report_export.h"
#include "screens/finance/sales/sales_report_filter_bar.h"
#include "screens/finance/sales/sales_trend_chart.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"
#include "support/core/signed_in_store.h"
#include "support/pdf_pages.h"
#include "support/wait.h"
#include "widgets/email_address_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPrintDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace ravelin;
using namespace ravelin::sales;
using test::await;
using test::processUntil;

namespace {

// A signed-in device on 30 April 2025 (so "This Month" is April 2025) reading the fake
// online store, whose e-mail sending function is a local stand-in answering sendStatus.
struct SalesReportScreen : test::SignedInStore {
    // Declared before location and client because both are built from it, and members are
    // initialised in declaration order.
    fakes::FakeShopifyStore online;
    QString location = online.addLocation(QStringLiteral("Shop"));
    std::shared_ptr<ShopifyClient> client;
    QNetworkAccessManager network;
    // Read when a request arrives, not when the server is built, so a test can change it at any
    // time before sending.
    int sendStatus = 200;
    fakes::RawHttpServer functions{[this](const fakes::ReceivedRequest&) { return fakes::ScriptedReply::json(sendStatus, "{}"); }};
    // Parent of the tab and of the accounting screen; the message helpers below search its labels.
    QWidget window;
    SalesReportTab* tab = nullptr;

    void SetUp() override
    {
        SignedInStore::SetUp();
        // Set after the base set-up and before a device starts, so the opening period is worked
        // out from this date.
        now = QDateTime(QDate(2025, 4, 30), QTime(12, 0));
        await(boxes.open(QStringLiteral("products_cache")));
        ShopifyTransport transport;
        transport.baseUrl = online.baseUrl();
        client = std::make_shared<ShopifyClient>(online.domain(), online.accessToken(), ShopifyClient::kApiVersion, transport);
    }
    void TearDown() override
    {
        // Removes the tab while the container it was built on still exists. Direct children are
        // enough, since each deletes its own descendants; a recursive list would hold pointers
        // already freed by their parents.
        qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        SignedInStore::TearDown();
    }

    // Must run before openTab, which needs the container. With signedIn false the orders can still
    // be read, because the store client is supplied here directly, but no shop is chosen for the
    // e-mail.
    void startDevice(bool signedIn = true)
    {
        // The capture holds its own copy of the auth member, so the token source does not reach
        // back through the fixture.
        const platform::IdTokenSource tokens = [auth = auth](bool refresh) { return auth->idToken(refresh); };
        start({state::overrideWithValue(shopifyClientProvider, client),
            state::overrideWithValue<std::shared_ptr<platform::FileStorage>>(
                fileStorageProvider, std::make_shared<platform::LocalFileStorage>(dir.filePath("files"))),
            state::overrideWithValue(areaRegistryProvider, applicationAreas()),
            state::overrideWithValue<std::shared_ptr<platform::CloudFunctions>>(cloudFunctionsProvider,
                std::make_shared<platform::HttpsCloudFunctions>(functions.baseUrl().toString(), network, tokens))});
        if (signedIn)
            signIn();
        // The window has to be shown, because isVisible on any widget inside it is false while the
        // window is hidden.
        window.resize(1000, 900);
        window.show();
    }

    // A fulfilled order on the day (UTC noon) of lines {title, sku, quantity, sold price}.
    struct Line {
        QString title;
        QString sku;
        qint64 quantity;
        QString price;
    };
    // The day is a day of April 2025. Tags such as "staff:Ada" name the salesperson; an order
    // without one counts as unattributed.
    void order(int day, QList<Line> lines, QStringList tags = {})
    {
        fakes::FakeShopifyStore::Order o;
        // Noon is far enough from midnight that a shift of an hour or so between UTC and local
        // time leaves the order on the same date.
        o.createdAt = QDate(2025, 4, day).toString(Qt::ISODate) + QStringLiteral("T12:00:00Z");
        o.tags = std::move(tags);
        o.displayFulfillmentStatus = QStringLiteral("FULFILLED");
        for (const Line& l : lines) {
            fakes::FakeShopifyStore::OrderLine line;
            line.title = l.title;
            line.sku = l.sku;
            line.quantity = l.quantity;
            line.price = l.price;
            o.lines.append(line);
        }
        online.addOrder(o, location);
    }

    // Waits for either good outcome, a filled report or the empty state. A failed read gives
    // neither and fails the expectation, so the error test builds its tab itself.
    SalesReportTab* openTab()
    {
        tab = new SalesReportTab(*container, &window);
        tab->resize(1000, 900);
        tab->show();
        EXPECT_TRUE(processUntil([&] { return tab->body() || tab->content()->objectName() == "salesReportEmpty"; }));
        return tab;
    }
    // Looks the body up afresh on each call, after waiting for the tab to have one. The wait's
    // result is not checked here, so the pointer is null if no body came in time.
    SalesReportBody* body()
    {
        processUntil([&] { return tab->body() != nullptr; });
        return tab->body();
    }
    // The enum's value is the index of its chip. The wait asks the tab for its body again instead
    // of keeping the one clicked, and ends when that body's chip is checked.
    void showDimension(SalesDimension dimension)
    {
        body()->dimensionChips()[int(dimension)]->click();
        processUntil([&] { return tab->body() && tab->body()->dimensionChips()[int(dimension)]->isChecked(); });
    }
    // The text as displayed. The last row is the total, so the data rows run from 0 to tableRows()
    // - 2.
    QString cell(int row, int column) { return body()->table()->model()->index(row, column).data().toString(); }
    // Counts the total row too: one product sold gives 2.
    int tableRows() { return body()->table()->model()->rowCount(); }

    // Some dialogs come once a document is made off the window, which a loaded machine
    // can hold up for seconds.
    template <typename D>
    D* dialog(const QString& name = QString())
    {
        // Polls the application's top-level windows for a visible one of type D. An empty name
        // accepts any of that type, the last match wins if there are several, and null comes back
        // when the wait runs out.
        D* found = nullptr;
        processUntil(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<D*>(w); d && d->isVisible() && (name.isEmpty() || d->objectName() == name))
                        found = d;
                return found != nullptr;
            },
            30000);
        return found;
    }
    // Waits for a visible label with exactly this text, so a path or address in the message must
    // match in full.
    bool messageShown(const QString& text)
    {
        return processUntil([&] {
            for (QLabel* label : window.findChildren<QLabel*>())
                if (label->text() == text && label->isVisible())
                    return true;
            return false;
        });
    }
    // The messages on the window, for a failure's report.
    std::string shownMessages()
    {
        // Labels without a space are left out, which drops one-word captions and keeps sentences.
        QStringList texts;
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains(QLatin1String(" ")))
                texts.append(label->text());
        return texts.join(" | ").toStdString();
    }
    // The export messages made so far that have not gone yet, shown or not.
    int messageCount()
    {
        // Hidden labels count as well, unlike in anyMessage, so a message still waiting its turn
        // is noticed. "Report emailed" is not counted.
        int count = 0;
        for (QLabel* label : window.findChildren<QLabel*>())
            count += label->text().startsWith("Saved to") || label->text().startsWith("Export failed") ? 1 : 0;
        return count;
    }
    // Looks once without waiting, which lets it serve both as a polling condition and as a check
    // that no message is there.
    bool anyMessage()
    {
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->isVisible() && (label->text().startsWith("Saved to") || label->text().startsWith("Export failed")
                                          || label->text().startsWith("Report emailed")))
                return true;
        return false;
    }
    // The document's id is not among its fields, so it is added to the map under "id" for the
    // tests to compare.
    QList<QVariantMap> outbox()
    {
        QList<QVariantMap> records;
        for (const platform::DocumentSnapshot& doc : await(store->get(platform::Query(collection("email_outbox")))).documents) {
            QVariantMap data = doc.data;
            data.insert(QStringLiteral("id"), doc.id);
            records.append(data);
        }
        return records;
    }
};

// Follows the filter bar through three ways of narrowing the report and back: a custom range,
// ticked names with a search, and a vendor. The state is checked both in the chips' text and in
// the filter provider.
TEST_F(SalesReportScreen, TheRangeChipTheClearButtonAndTheTickLists)
{
    // The names are sold in the order Zed, Bea, Ada, so the sorted list expected later cannot come
    // from the order of sale. The fourth order has no salesperson.
    order(3, {{"Kestrel Gin", "GIN", 1, "30.00"}}, {"staff:Zed"});
    order(4, {{"Kestrel Gin", "GIN", 1, "30.00"}}, {"staff:Bea"});
    order(5, {{"Kestrel Gin", "GIN", 1, "30.00"}}, {"staff:Ada"});
    order(6, {{"Kestrel Gin", "GIN", 1, "30.00"}});
    startDevice();
    openTab();
    SalesFilterBar* bar = tab->filterBar();
    EXPECT_EQ(bar->rangeChip()->text(), "1 Apr 2025 \u2013 30 Apr 2025");
    EXPECT_FALSE(bar->backToPeriod()->isVisible());

    bar->rangeChip()->click();
    auto* pick = dialog<SalesRangeDialog>();
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->firstEdit()->minimumDate(), QDate(2020, 1, 1));
    // Both ends are included: the 4th and the 5th hold one order each, so the orders tile falls
    // from 4 to 2.
    pick->firstEdit()->setDate({2025, 4, 4});
    pick->lastEdit()->setDate({2025, 4, 5});
    pick->accept();
    ASSERT_TRUE(processUntil([&] { return bar->rangeChip()->text() == "4 Apr 2025 \u2013 5 Apr 2025 (custom)"; }));
    EXPECT_TRUE(bar->backToPeriod()->isVisible());
    ASSERT_TRUE(processUntil([&] { return body() && body()->totals()->tiles()[2]->value() == "2"; })) << "two orders";
    bar->backToPeriod()->click();
    EXPECT_EQ(bar->rangeChip()->text(), "1 Apr 2025 \u2013 30 Apr 2025");
    EXPECT_FALSE(bar->backToPeriod()->isVisible());

    // The salesperson tick-list: the whole period's names, "Unattributed" last.
    bar->groupingButtons()[1]->click();
    ASSERT_TRUE(processUntil([&] { return bar->salespeopleChip()->isEnabled(); }));
    bar->salespeopleChip()->click();
    auto* tick = dialog<SalesMultiSelectDialog>();
    ASSERT_TRUE(tick);
    QStringList offered;
    for (QCheckBox* box : tick->boxes()) {
        offered.append(box->text());
        // Ticks the three real names and unticks the last entry, which gives the "(3)" on the
        // chip.
        box->setChecked(box->text() != "Unattributed");
    }
    EXPECT_EQ(offered, (QStringList{"Ada", "Bea", "Zed", "Unattributed"}));
    tick->applyButton()->click();
    ASSERT_TRUE(processUntil([&] { return bar->salespeopleChip()->text() == "Salesperson (3)"; }));
    bar->searchField()->setText("gin");
    // QLineEdit emits textEdited for typing but not for setText, so the signal is sent by hand to
    // stand for the user's input.
    emit bar->searchField()->textEdited("gin");
    EXPECT_TRUE(bar->clearButton()->isVisible());
    // The salesperson filter is one and the search text the other; the weekly grouping is not
    // counted.
    EXPECT_EQ(bar->clearButton()->text(), "Clear 2") << "three names count once";

    bar->clearButton()->click();
    EXPECT_FALSE(bar->clearButton()->isVisible());
    EXPECT_EQ(bar->searchField()->text(), "");
    EXPECT_EQ(bar->salespeopleChip()->text(), "Salesperson");
    EXPECT_TRUE(bar->groupingButtons()[1]->isChecked()) << "the grouping is kept";
    EXPECT_EQ(container->read(salesReportFilterProvider).grouping, SalesGrouping::week);

    // A tick-list applied with nothing ticked clears its filter.
    container->notifier(salesReportFilterProvider).set(SalesReportFilter().copyWith({.vendors = QStringList{"Unknown"}}));
    EXPECT_EQ(bar->vendorChip()->text(), "Vendor (1)");
    bar->vendorChip()->click();
    tick = dialog<SalesMultiSelectDialog>();
    ASSERT_TRUE(tick);
    // None unticks the boxes without touching the filter; the filter changes when Apply is
    // pressed.
    tick->noneButton()->click();
    EXPECT_TRUE(tick->isVisible()) << "None leaves the dialog open";
    tick->applyButton()->click();
    ASSERT_TRUE(processUntil([&] { return bar->vendorChip()->text() == "Vendor"; }));
    EXPECT_TRUE(container->read(salesReportFilterProvider).vendors.isEmpty());
    EXPECT_FALSE(bar->clearButton()->isVisible());
}

// Checks that the breakdowns agree with the same totals whichever dimension is shown, and which
// extra parts come with which dimension.
TEST_F(SalesReportScreen, BreakdownsNoticeChartAndFooters)
{
    // The days come to £64.50 (2 × 30.00 + 4.50), £30.00 and £0.40, in all £94.90.
    order(7, {{"Kestrel Gin", "GIN", 2, "30.00"}, {"Tot", "SHOT", 1, "4.50"}}, {"staff:Ada"});
    order(8, {{"Kestrel Gin", "GIN", 1, "30.00"}});
    order(9, {{"Kestrel Gin", "GIN", 1, "0.40"}});
    startDevice();
    openTab();
    EXPECT_EQ(body()->totals()->tiles()[0]->label(), "Revenue (inc VAT)");
    EXPECT_EQ(body()->totals()->tiles()[0]->value(), "\u00a394.90");
    EXPECT_FALSE(body()->unattributedNotice());
    // The columns share the table's whole width once it is shown: no money cell is cut.
    QTableView* view = body()->table()->view();
    // Multiplied out to stay in whole numbers: the revenue column must have at least 2/11 of the
    // viewport, less one pixel. A viewport of 990 needs 179 pixels. The first condition waits
    // until the table has been laid out at its wide size.
    EXPECT_TRUE(processUntil([&] {
        return view->viewport()->width() > 800
            && view->columnWidth(SalesBreakdownModel::revenue) * 11 >= view->viewport()->width() * 2 - 11;
    })) << view->columnWidth(SalesBreakdownModel::revenue) << " of " << view->viewport()->width();
    const QString totalRevenue = body()->totals()->tiles()[0]->value();
    for (const SalesDimension dimension : kSalesDimensions) {
        showDimension(dimension);
        SCOPED_TRACE(salesDimensionName(dimension).toStdString());
        // Leaves out the total row, whose index is then the number of data rows.
        const int rows = tableRows() - 1;
        EXPECT_EQ(cell(rows, SalesBreakdownModel::label), QStringLiteral("Total (%1 rows)").arg(rows));
        EXPECT_EQ(cell(rows, SalesBreakdownModel::revenue), totalRevenue);
        // The total counts distinct orders. The order of the 7th holds two products, so adding up
        // by product would give 4 (3 for the gin, 1 for the tot).
        EXPECT_EQ(cell(rows, SalesBreakdownModel::orders), "3");
        // Two of the orders have no salesperson, yet the notice belongs to the salesperson
        // breakdown alone, just as the chart belongs to the time breakdown.
        EXPECT_EQ(body()->unattributedNotice() != nullptr, dimension == SalesDimension::salesperson);
        EXPECT_EQ(body()->trendChart() != nullptr, dimension == SalesDimension::time);
    }
    showDimension(SalesDimension::stream);
    EXPECT_EQ(cell(1, SalesBreakdownModel::label), "Total (1 rows)") << "plural for one row";

    showDimension(SalesDimension::time);
    SalesTrendChart* chart = body()->trendChart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->caption()->text(), "Revenue per daily bucket  \u00b7  peak \u00a365");
    // Heights scale to 96 at the peak and are cut to whole pixels: 30 / 64.50 × 96 is 44.65, so
    // 44. The last bar would come to 0.6 and gets the minimum of 2.
    EXPECT_EQ(chart->barHeights(), (QList<int>{96, 44, 2})) << "£0.40 of £64.50 is under 2 %";
    EXPECT_EQ(chart->barToolTips()[0], "Mon 7 Apr\n\u00a364.50 \u00b7 3 units");
    EXPECT_EQ(cell(0, SalesBreakdownModel::label), "Mon 7 Apr");
    // The heights above are just numbers, so the chart is also rendered and the pixels in the
    // highlight colour are counted.
    const QImage drawn = chart->grab().toImage();
    const QColor bars = chart->palette().color(QPalette::Highlight);
    int barPixels = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            barPixels += drawn.pixelColor(x, y) == bars ? 1 : 0;
    // The bound is 864 pixels, far more than a few stray dots of the same colour would give.
    EXPECT_GT(barPixels, 18 * 96 / 2) << "the bars are drawn";
}

// Two edges of an almost empty report: sales worth nothing still count as rows, while gift cards
// alone leave no report at all.
TEST_F(SalesReportScreen, ZeroRevenueBucketsShowTheTableWithoutAChartAndOnlyGiftCardsAreEmpty)
{
    order(7, {{"Sample", "S", 1, "0.00"}});
    startDevice();
    openTab();
    showDimension(SalesDimension::time);
    EXPECT_FALSE(body()->trendChart());
    // The single bucket and the total row.
    EXPECT_EQ(tableRows(), 2);
    // A negative bucket, such as refunds would give, gets the minimum height and not a negative
    // one.
    EXPECT_EQ(SalesTrendChart::barHeight(-500, 1000), 2);
    EXPECT_EQ(SalesTrendChart::barHeight(1000, 1000), 96);

    // Only gift cards: the empty state.
    fakes::FakeShopifyStore::Order gift;
    // Dated in March so that it stays out of the April report above and is alone in the range
    // chosen next.
    gift.createdAt = QStringLiteral("2025-03-10T12:00:00Z");
    fakes::FakeShopifyStore::OrderLine card;
    card.title = QStringLiteral("Gift card");
    card.isGiftCard = true;
    card.price = QStringLiteral("25.00");
    gift.lines.append(card);
    online.addOrder(gift, location);
    // Replaces the range in the provider, which makes the tab read again without going through the
    // range dialog.
    container->notifier(salesReportCustomRangeProvider).set(DateRange{{2025, 3, 1}, {2025, 3, 31}});
    ASSERT_TRUE(processUntil([&] { return tab->content()->objectName() == "salesReportEmpty"; }));
    bool said = false;
    for (QLabel* label : tab->content()->findChildren<QLabel*>())
        said = said || label->text() == "1 Mar 2025 \u2013 31 Mar 2025. Try widening the date range or clearing filters.";
    EXPECT_TRUE(said);
}

TEST_F(SalesReportScreen, AFailedReadShowsTheErrorAndRetryReadsAgain)
{
    order(7, {{"Kestrel Gin", "GIN", 1, "30.00"}});
    // Injected before the device starts so that it hits the first read. It is used up by that
    // read, which lets the retry succeed.
    online.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::GraphqlErrors, .match = "GetReportOrders", .messages = {"Shop closed"}});
    startDevice();
    tab = new SalesReportTab(*container, &window);
    tab->show();
    // The content is checked for null first, as the condition may run before the tab has built
    // any.
    ASSERT_TRUE(processUntil([&] { return tab->content() && tab->content()->objectName() == "salesReportError"; }));
    // No orders were read, so there are no names to offer.
    EXPECT_FALSE(tab->filterBar()->salespeopleChip()->isEnabled());
    tab->content()->findChild<QPushButton*>("salesReportRetry")->click();
    // Waits for the retried read and fails on null if no report appears.
    EXPECT_TRUE(body());
}

// Exports the same report as CSV and PDF and reads the files back, so what is checked is what a
// user would open.
TEST_F(SalesReportScreen, CsvAndPdfFilesOfTheBreakdownShown)
{
    // Sixty products, each with its own order, fill more than one PDF page. The days wrap after
    // 28: n = 27 falls on the 28th and n = 28 on the 1st again.
    for (int n = 0; n < 60; ++n)
        order(1 + n % 28, {{QStringLiteral("Product %1").arg(n), QStringLiteral("SKU%1").arg(n), 1, "10.00"}});
    startDevice();
    openTab();
    body()->exportButton()->startExport("csv");
    ASSERT_TRUE(processUntil([&] { return anyMessage(); }));
    // The name is built from the dimension and the ends of the range, so another breakdown of the
    // same period gets a file of its own.
    const QString productCsv = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                   .filePath("sales_product_2025-04-01_to_2025-04-30.csv");
    ASSERT_TRUE(messageShown("Saved to " + productCsv));
    QFile csv(productCsv);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece after the last line break. The 61 lines are the heading
    // and 60 products, so the total row is not exported.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 61);
    EXPECT_EQ(lines[0].split(',').mid(0, 3), (QStringList{"Product", "SKU", "Units"}));
    // Splitting at commas works because none of these titles contains one.
    EXPECT_EQ(lines[1].split(',').size(), 12);

    showDimension(SalesDimension::stream);
    body()->exportButton()->startExport("csv");
    ASSERT_TRUE(processUntil([&] { return QFile::exists(QFileInfo(productCsv).dir().filePath("sales_stream_2025-04-01_to_2025-04-30.csv")); }));
    QFile streams(QFileInfo(productCsv).dir().filePath("sales_stream_2025-04-01_to_2025-04-30.csv"));
    ASSERT_TRUE(streams.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(streams.readAll()).split("\r\n")[0].contains("SKU"));

    showDimension(SalesDimension::product);
    // All the orders are fulfilled; the filter is set so that its description appears in the PDF's
    // heading.
    container->notifier(salesReportFilterProvider)
        .set(SalesReportFilter().copyWith({.streams = QList<RevenueStream>{RevenueStream::shop, RevenueStream::bar},
            .fulfilledOnly = std::optional<bool>(true)}));
    body()->exportButton()->startExport("pdf");
    const QString pdfPath = QFileInfo(productCsv).dir().filePath("sales_product_2025-04-01_to_2025-04-30.pdf");
    ASSERT_TRUE(messageShown("Saved to " + pdfPath));
    QFile saved(pdfPath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const test::RenderedPdf pdf = test::renderPdf(saved.readAll());
    // The second page must exist before its text is read below.
    ASSERT_GE(pdf.pageCount, 2);
    // Poppler reads "fi" back as its ligature.
    const QString first = pdf.pageTexts[0].simplified().replace(QChar(0xFB01), QStringLiteral("fi"));
    EXPECT_TRUE(first.startsWith("Sales Report")) << first.toStdString();
    EXPECT_TRUE(first.contains("01/04/2025 \u2013 30/04/2025 \u00b7 by Product")) << first.toStdString();
    EXPECT_TRUE(first.contains("Filters: channels Shop/Bar, fulfilled only")) << first.toStdString();
    EXPECT_TRUE(first.contains("Revenue (inc VAT)"));
    EXPECT_TRUE(pdf.pageTexts[1].simplified().startsWith("Sales by Product (cont.)"));

    // Printing opens the print dialog and says nothing.
    const int before = messageCount();
    body()->exportButton()->startExport("print");
    auto* print = dialog<QPrintDialog>();
    ASSERT_TRUE(print);
    print->reject();
    // There is no event to wait for when the expected result is silence, so events run for a fixed
    // time.
    test::processFor(200);
    EXPECT_LE(messageCount(), before);
}

// Follows an e-mailed report from the address dialog to the stored record, whose fields and
// attachment are checked.
TEST_F(SalesReportScreen, EmailedReportsGoToTheOutboxEachTime)
{
    order(7, {{"Kestrel Gin", "GIN", 2, "30.00"}});
    sendStatus = 500; // the send function fails: the record stays queued
    startDevice();
    openTab();

    // Cancel, or an empty address, sends nothing and says nothing.
    body()->exportButton()->startExport("email");
    auto* ask = dialog<ui::EmailAddressDialog>("salesReportEmailDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->windowTitle(), "Email this report to");
    ask->reject();
    body()->exportButton()->startExport("email");
    ask = dialog<ui::EmailAddressDialog>("salesReportEmailDialog");
    ASSERT_TRUE(ask);
    // The field has been left empty, so pressing Send must queue no record.
    ask->sendButton()->click();
    test::processFor(200);
    EXPECT_TRUE(outbox().isEmpty());
    EXPECT_FALSE(anyMessage());

    for (int sending = 0; sending < 2; ++sending) {
        // The clock stands still unless moved, so without this both sendings would carry the same
        // moment.
        now = now.addSecs(1);
        body()->exportButton()->startExport("email");
        ask = dialog<ui::EmailAddressDialog>("salesReportEmailDialog");
        ASSERT_TRUE(ask);
        // The spaces are there to be trimmed: the record and the message below hold the bare
        // address.
        ask->field()->setText("  owner@kestrel.test ");
        ask->sendButton()->click();
        // Waits for the record to be stored before the next round, so the two sendings do not
        // overlap.
        ASSERT_TRUE(processUntil([&] { return outbox().size() == sending + 1; })) << shownMessages();
    }
    // The user is told so even though the send function answers 500: a stored record is what
    // counts here.
    EXPECT_TRUE(messageShown("Report emailed to owner@kestrel.test"));
    const QList<QVariantMap> records = outbox();
    ASSERT_EQ(records.size(), 2);
    // The same report to the same address makes a second record and does not overwrite the first.
    EXPECT_NE(records[0].value("id"), records[1].value("id"));
    for (const QVariantMap& record : records) {
        EXPECT_EQ(record.value("category").toString(), "internal_report");
        EXPECT_EQ(record.value("relatedType").toString(), "sales_report");
        EXPECT_EQ(record.value("relatedId").toString(), "product_2025-04-01_to_2025-04-30");
        EXPECT_EQ(record.value("subject").toString(), "Sales report by Product \u2014 1 Apr 2025 to 30 Apr 2025");
        EXPECT_EQ(record.value("to").toStringList(), QStringList{"owner@kestrel.test"});
        EXPECT_FALSE(record.contains("requestedByName")) << "no staff user selected";
        EXPECT_TRUE(record.value("bodyText").toString().endsWith("Units: 2   Orders: 1"));
        const QVariantList attachments = record.value("attachments").toList();
        ASSERT_EQ(attachments.size(), 1);
        EXPECT_EQ(attachments[0].toMap().value("filename").toString(), "sales_product_2025-04-01_to_2025-04-30.pdf");
    }
}

// The report itself opens without a signed-in user; the failure comes when the e-mail is to be
// queued, and it is shown as a message.
TEST_F(SalesReportScreen, WithoutAShopTheEmailFails)
{
    order(7, {{"Kestrel Gin", "GIN", 2, "30.00"}});
    startDevice(false);
    openTab();
    body()->exportButton()->startExport("email");
    auto* ask = dialog<ui::EmailAddressDialog>("salesReportEmailDialog");
    ASSERT_TRUE(ask);
    ask->field()->setText("owner@kestrel.test");
    ask->sendButton()->click();
    EXPECT_TRUE(messageShown("Export failed: No shop is configured.")) << shownMessages();
}

TEST_F(SalesReportScreen, TheAccountingScreenHidesItsPeriodChipsOnTheSalesTab)
{
    startDevice();
    auto* screen = new finance::FinanceAccountingScreen(*container, &window);
    screen->show();
    QTabWidget* tabs = screen->tabs();
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names.append(tabs->tabText(i));
    // Qt takes a single ampersand in a tab's text as a shortcut mark, so the doubled one is
    // displayed as "P&L".
    EXPECT_EQ(names, (QStringList{"P&&L", "Sales", "Balance Sheet", "VAT", "Journal", "Accounts"}));
    EXPECT_TRUE(qobject_cast<SalesReportTab*>(tabs->widget(finance::FinanceAccountingScreen::kSalesTab)));
    EXPECT_TRUE(screen->periodChips()->isVisible());
    EXPECT_TRUE(screen->chips()[0]->isChecked());
    // The second chip moves the period back from April to March 2025, and the sales report's range
    // follows it even before its tab is opened.
    screen->chips()[1]->click();
    EXPECT_EQ(container->read(salesReportRangeProvider), (DateRange{{2025, 3, 1}, {2025, 3, 31}}));
    // The sales tab has its own range chip in its filter bar, so the screen's period chips give
    // way to it.
    tabs->setCurrentIndex(finance::FinanceAccountingScreen::kSalesTab);
    EXPECT_FALSE(screen->periodChips()->isVisible());
}

// The WCAG contrast ratio of two colours.
double contrastOf(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Turns a gamma-encoded sRGB channel from 0 to 1 into linear light, since the weights
        // below apply to linear values.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(SalesStatTiles, TheHighlightedTileReadsOnTheShopsNavyInBothThemes)
{
    for (const AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark}) {
        SCOPED_TRACE(appThemeModeName(mode).toStdString());
        QWidget page;
        // Set before any tile is built, so the tiles take their colours from the theme under test.
        page.setPalette(design::themePalette(BrandingConfig{}, mode, page.palette()));
        for (const bool highlighted : {true, false}) {
            // Created on the stack with a parent: it is destroyed before the page and takes itself
            // off the page's list of children.
            SalesStatTile tile(QStringLiteral("Revenue (inc VAT)"), QStringLiteral("\u00a394.90"), QStringLiteral("payments"),
                highlighted, &page);
            const QColor fill = tile.palette().color(QPalette::Window);
            for (const QLabel* label : tile.findChildren<QLabel*>()) {
                if (label->text().isEmpty())
                    continue;
                // 4.5 is the WCAG AA minimum for text of normal size.
                EXPECT_GE(contrastOf(fill, label->palette().color(QPalette::WindowText)), 4.5)
                    << label->text().toStdString() << " highlighted " << highlighted;
            }
        }
        const SalesStatTile first(QString(), QString(), QStringLiteral("payments"), true, &page);
        const SalesStatTile other(QString(), QString(), QStringLiteral("payments"), false, &page);
        EXPECT_NE(first.palette().color(QPalette::Window), other.palette().color(QPalette::Window)) << "still told apart";
    }
}

} // namespace
