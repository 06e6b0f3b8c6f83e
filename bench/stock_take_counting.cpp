// Counting a 35,000-item session on its screen, on the embedded store and the fake online
// store, while a second device counts other items of it: (a) a keyboard-wedge scan, from
// the reader's line end to the acknowledgement sheet shown, and (b) its Confirm, from the
// click to the row repainted with the new count, p50 and p99 of each, beside a plain
// dialog shown and accepted in the same window in the same run as the floor; and the
// longest time the UI thread's event loop went without turning over the whole run
// (goal: p99 and every gap under 50 ms).
#include "platform/detached_task.h"
#include "screens/stock_take/count_item_list.h"
#include "screens/stock_take/scan_dialogs.h"
#include "screens/stock_take/stock_take_count_screen.h"
#include "screens/stock_take/wedge_code_filter.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "stock_take_shop.h"
#include "bench_figures.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ravelin;

namespace {

using bench::msSince;
using bench::percentile;

constexpr int kItems = 35'000;
constexpr int kScans = 60;

void key(QWidget* target, Qt::Key key, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

// A reader's code: its digits and line end, fast, into whatever holds the focus.
void wedgeScan(const QString& code)
{
    QWidget* target = QApplication::focusWidget();
    for (const QChar ch : code)
        key(target, Qt::Key_unknown, QString(ch));
    key(target, Qt::Key_Return, QStringLiteral("\r"));
}

stock_take::ScanAcknowledgementSheet* openSheet()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<stock_take::ScanAcknowledgementSheet*>(w); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

int rowOf(const stock_take::CountItemModel& model, const QString& variantId)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.item(row).variantId == variantId)
            return row;
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("store.sqlite"));

    bench::StockTakeShop seeded(kItems);
    const QString shop = seeded.shop;
    const QStringList& variantIds = seeded.variantIds;
    bench::StockTakeDevice a(file, QStringLiteral("device-a"), seeded);
    const QString id = test::await(a.engine().createSession({}, shop, QStringLiteral("Shop"), StockTakeType::full, 20, false), 600'000);
    bench::StockTakeDevice b(file, QStringLiteral("device-b"), seeded);
    test::await(b.engine().loadSession(id), 600'000);

    QWidget window;
    window.resize(900, 800);
    auto* screen = new stock_take::StockTakeCountScreen(*a.container, id, {}, &window);
    screen->resize(900, 800);
    window.show();
    window.activateWindow();
    auto* list = window.findChild<QListView*>(QStringLiteral("countList"));
    QWidget* capture = window.findChild<QWidget*>(QStringLiteral("wedgeCapture"));
    if (!test::processUntil([&] { return list->model()->rowCount() == kItems && QApplication::focusWidget() == capture; }, 600'000)) {
        std::fprintf(stderr, "the session's %d items did not show\n", kItems);
        return 1;
    }
    const auto& model = *static_cast<const stock_take::CountItemModel*>(list->model());

    // The floor: a plain dialog of the same window shown and accepted.
    std::vector<double> floors;
    for (int r = 0; r < kScans; ++r) {
        QElapsedTimer timer;
        timer.start();
        auto* plain = new QDialog(&window);
        plain->setAttribute(Qt::WA_DeleteOnClose);
        plain->open();
        plain->activateWindow(); // as the screen opens its own dialogs
        test::processUntil([&] { return plain->isVisible(); });
        plain->accept();
        window.activateWindow();
        capture->setFocus(); // as the screen gives its field the focus back after its own dialogs
        test::processUntil([&] { return QApplication::focusWidget() == capture; });
        floors.push_back(msSince(timer));
    }

    // The second device counts an item every 100 ms throughout.
    int othersCount = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] {
        const QString variantId = variantIds[kItems - 1 - (othersCount++ * 37) % (kItems / 2)];
        platform::startDetached(b.engine().updateCount(variantId, 2), QStringLiteral("bench-other-count"));
    });
    other.start(100);

    test::EventLoopGaps gaps;
    gaps.start();
    std::vector<double> shown;
    std::vector<double> repainted;
    for (int r = 0; r < kScans; ++r) {
        const int i = (r * 523) % (kItems / 2);
        const int row = rowOf(model, variantIds[i]);
        // The reader's next code comes after a pause, once the field has the focus back
        // (the offscreen platform gives the window no activation back when a dialog goes,
        // as a window manager does).
        test::processFor(2 * stock_take::WedgeCodeFilter::kGapMs);
        if (QApplication::activeWindow() != &window)
            window.activateWindow();
        if (!test::processUntil([&] { return QApplication::focusWidget() == capture; }, 60'000)) {
            std::fprintf(stderr, "the reader's field did not get the focus back before scan %d\n", r);
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        wedgeScan(bench::StockTakeShop::barcodeOf(i));
        stock_take::ScanAcknowledgementSheet* sheet = nullptr;
        if (!test::processUntil([&] { return (sheet = openSheet()) != nullptr; }, 60'000)) {
            std::fprintf(stderr, "no sheet for scan %d\n", r);
            return 1;
        }
        shown.push_back(msSince(timer));
        const qint64 total = sheet->total();
        timer.restart();
        sheet->findChild<QPushButton*>(QStringLiteral("confirmCount"))->click();
        test::processUntil([&] { return model.item(row).countedQty == total; }, 60'000);
        QCoreApplication::processEvents(); // the repaint the model's change asked for
        repainted.push_back(msSince(timer));
    }
    gaps.stop();
    other.stop();

    const double floor = percentile(floors, 0.5);
    std::printf("stock take counting, %d items, %d scans, the other device counting %d items\n", kItems, kScans, othersCount);
    std::printf("  floor (a plain dialog shown and accepted): p50 %.2f ms\n", floor);
    std::printf("  scan -> sheet shown: p50 %.2f ms, p99 %.2f ms (%.2fx the floor)\n", percentile(shown, 0.5),
        percentile(shown, 0.99), percentile(shown, 0.5) / floor);
    std::printf("  Confirm -> row repainted: p50 %.2f ms, p99 %.2f ms (%.2fx the floor)\n", percentile(repainted, 0.5),
        percentile(repainted, 0.99), percentile(repainted, 0.5) / floor);
    std::printf("  longest UI-thread gap %.1f ms (goal: p99 and every gap under 50 ms)\n", gaps.longestMs());
    return 0;
}
