/*
 * Runs the counting of one stock take session, by barcode scanner or by the buttons on the rows.
 * Scans come in two ways, through the wedge filter and through a tiny text field that is kept
 * focused, and both end in ScanHandling::handleScan(). Counts live in the shared session engine:
 * buttons and dialogs start engine calls, and its state comes back through the followed provider
 * to redraw(), which writes the widgets. As the engine can move to another session at any time,
 * actions on the session check heldSession() first, and again after a wait. The widgets must be
 * built before the providers are followed.
 */
#include "screens/stock_take/stock_take_count_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/inventory_providers.h"
#include "providers/value_releaser_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/stock/stock_settings.h"
#include "providers/stock/stock_take_active_provider.h"
#include "screens/stock_take/ask_question.h"
#include "screens/stock_take/help/stock_take_help.h"
#include "screens/stock_take/location_name.h"
#include "screens/stock_take/scan_handling.h"
#include "screens/stock_take/session_pages.h"
#include "screens/stock_take/stock_take_routes.h"
#include "screens/stock_take/wedge_code_filter.h"
#include "widgets/busy_button.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::stock_take {

namespace {

// The order is shared: chips_ is filled in it and counts in redrawList() is listed in it, each by
// the same index. A new filter needs a place in all three, and the 4 there raised.
constexpr ItemFilter kFilters[] = {ItemFilter::all, ItemFilter::pending, ItemFilter::counted, ItemFilter::skipped};

// A button that a click leaves without the keyboard focus.
template <typename Button>
Button* unfocused(Button* button)
{
    // A focused button would take the scanner's keystrokes away from capture_, and a space among
    // them could press it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

QString StockTakeCountScreen::chipText(ItemFilter filter, qsizetype count)
{
    return itemFilterLabel(filter) + QStringLiteral(" (") + QString::number(count) + QStringLiteral(")");
}

StockTakeCountScreen::StockTakeCountScreen(
    state::ProviderContainer& container, QString sessionId, QString tabId, QWidget* parent)
    : QWidget(parent), container_(container), sessionId_(std::move(sessionId)), tabId_(std::move(tabId))
{
    setObjectName(QStringLiteral("stockTakeCountScreen"));
    // The callback uses capture_, which buildCounting() makes further down, so ScanHandling must
    // not call it from its own constructor.
    scans_ = new ScanHandling(container_, sessionId_, this, [this] { focusCapture(); });
    auto* wedge = new WedgeCodeFilter(this);
    connect(wedge, &WedgeCodeFilter::codeRead, scans_, &ScanHandling::handleScan);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // pages_ has to exist before buildCounting(), which makes its page a child of it.
    pages_ = new SessionPages(container_, sessionId_, QStringLiteral("countError"), this);
    counting_ = buildCounting();
    pages_->setContent(counting_);
    layout->addWidget(pages_);

    ui::follow(this, container_, stockTakeActiveProvider, [this](const auto&) { redraw(); });
    ui::follow(this, container_, locationsProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    // With the setting on, both ways in are closed: the filter stops reading and the field is
    // hidden. focusCapture() does nothing for a hidden field, so the screen then stops pulling the
    // focus too.
    ui::follow(this, container_, disableHidScannerProvider, [this, wedge](bool off) {
        capture_->setVisible(!off);
        wedge->setEnabled(!off);
    });
    // The load starts from the event loop, after the constructor has returned, so the engine's
    // state doesn't change while the screen is still being made. With this as the timer's context,
    // nothing runs if the screen is deleted first.
    QTimer::singleShot(0, this, [this] {
        platform::startDetached(container_.notifier(stockTakeActiveProvider).loadSession(sessionId_),
            QStringLiteral("stock-take-open"));
    });
}

// Makes the counting page from top to bottom and sets the members that redraw(), redrawList() and
// setScannerMode() write to. The texts stay empty here; the first redraw() that finds the session
// held fills them.
QWidget* StockTakeCountScreen::buildCounting()
{
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* page = new QWidget(pages_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 8, 8);
    auto* titles = new QVBoxLayout;
    title_ = ui::plainLabel(QString(), page);
    title_->setObjectName(QStringLiteral("countTitle"));
    QFont titleFont = title_->font();
    titleFont.setPointSize(15);
    title_->setFont(titleFont);
    titles->addWidget(title_);
    progressText_ = ui::plainLabel(QString(), page);
    progressText_->setObjectName(QStringLiteral("countProgress"));
    progressText_->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(progressText_);
    bar->addLayout(titles, 1);
    const auto barButton = [&](const QString& icon, const QString& tip, const char* name) {
        auto* button = unfocused(new QToolButton(page));
        button->setObjectName(QLatin1String(name));
        button->setIcon(ui::materialIcon(icon, ink, 22));
        button->setToolTip(tip);
        bar->addWidget(button);
        return button;
    };
    undo_ = barButton(QStringLiteral("undo"), QStringLiteral("Undo last scan"), "undoScan");
    connect(undo_, &QToolButton::clicked, this, [this] {
        // Asked at the click, since the button may still look enabled from a redraw made before
        // the engine took up another session.
        if (heldSession(container_, sessionId_))
            platform::startDetached(container_.notifier(stockTakeActiveProvider).undoLastScan(), QStringLiteral("stock-take-undo"));
    });
    connect(barButton(QStringLiteral("stop_circle"), QStringLiteral("Close session"), "closeSession"), &QToolButton::clicked,
        this, [this] { platform::startDetached(confirmClose(), QStringLiteral("stock-take-close")); });
    connect(barButton(QStringLiteral("help_outline"), QStringLiteral("Help"), "countHelp"), &QToolButton::clicked, this,
        [this] { showStockTakeCountHelp(this); });
    column->addLayout(bar);
    progress_ = new QProgressBar(page);
    // QProgressBar works in whole numbers, so the fraction is shown in thousandths: 0.375 becomes
    // 375.
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(4);
    column->addWidget(progress_);

    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(12, 8, 12, 4);
    modeRow->setSpacing(0);
    scannerSegment_ = unfocused(new QPushButton(ui::materialIcon(QStringLiteral("qr_code_scanner"), ink, 18),
        QStringLiteral("Scanner"), page));
    listSegment_ = unfocused(new QPushButton(ui::materialIcon(QStringLiteral("list"), ink, 18), QStringLiteral("List"), page));
    for (QPushButton* segment : {scannerSegment_, listSegment_}) {
        // The two segments are in no button group. A click on the one already on would switch it
        // off, but setScannerMode() sets both checked states each time, so exactly one stays on.
        segment->setCheckable(true);
        modeRow->addWidget(segment);
    }
    connect(scannerSegment_, &QPushButton::clicked, this, [this] { setScannerMode(true); });
    connect(listSegment_, &QPushButton::clicked, this, [this] { setScannerMode(false); });
    capture_ = new QLineEdit(page);
    capture_->setObjectName(QStringLiteral("wedgeCapture"));
    // The field must be visible to hold the focus, so it is shrunk to one pixel and not hidden.
    capture_->setFixedSize(1, 1);
    capture_->setFrame(false);
    // A scanner that types like a keyboard usually ends a code with Enter, which hands the text to
    // submitCapture().
    connect(capture_, &QLineEdit::returnPressed, this, &StockTakeCountScreen::submitCapture);
    modeRow->addSpacing(8);
    modeRow->addWidget(capture_);
    modeRow->addStretch(1);
    column->addLayout(modeRow);

    placeholder_ = new QFrame(page);
    placeholder_->setObjectName(QStringLiteral("scannerReady"));
    const QColor primary = palette().color(QPalette::Highlight);
    QColor fill = primary;
    fill.setAlphaF(0.25);
    QColor border = primary;
    border.setAlphaF(0.4);
    // The selector keeps the border and background on the frame alone; without it the labels
    // inside would take them too. HexArgb is needed because the default colour name leaves out the
    // alpha.
    placeholder_->setStyleSheet(QStringLiteral("#scannerReady { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                    .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* ready = new QHBoxLayout(placeholder_);
    auto* scannerIcon = new QLabel(placeholder_);
    scannerIcon->setPixmap(ui::materialIcon(QStringLiteral("qr_code_scanner"), primary, 32).pixmap(32, 32));
    ready->addWidget(scannerIcon);
    auto* readyText = new QVBoxLayout;
    QLabel* readyTitle = ui::plainLabel(QStringLiteral("Scanner ready"), placeholder_);
    readyTitle->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; font-size: 13pt;").arg(primary.name()));
    readyText->addWidget(readyTitle);
    readyText->addWidget(ui::plainLabel(QStringLiteral("Scan any barcode with your USB or Bluetooth scanner"), placeholder_));
    ready->addLayout(readyText, 1);
    // A QFrame has no clicked signal, so its presses are caught in eventFilter(), where they bring
    // the focus back to capture_.
    placeholder_->installEventFilter(this);
    auto* placeholderRow = new QHBoxLayout;
    placeholderRow->setContentsMargins(12, 4, 12, 4);
    placeholderRow->addWidget(placeholder_);
    column->addLayout(placeholderRow);

    auto* chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(12, 4, 12, 4);
    for (ItemFilter filter : kFilters) {
        auto* chip = unfocused(new QPushButton(page));
        chip->setObjectName(QStringLiteral("chip") + itemFilterLabel(filter));
        chip->setCheckable(true);
        // Here too a click on the chip already on would uncheck it; setFilter() redraws, and
        // redrawList() sets the state of all the chips again.
        connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
        chipRow->addWidget(chip);
        chips_.append(chip);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    // Holds three pages, of which redrawList() shows one: the list, a line of text, or the panel
    // that offers a random selection.
    listArea_ = new QStackedWidget(page);
    model_ = new CountItemModel(container_.read(valueReleaserProvider), this);
    list_ = new CountItemView(listArea_);
    list_->setObjectName(QStringLiteral("countList"));
    list_->setModel(model_);
    // The view then measures one row and takes the rest to be the same, which keeps long lists
    // quick. The delegate must therefore give all rows one height.
    list_->setUniformItemSizes(true);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* delegate = new CountItemDelegate(list_);
    list_->setItemDelegate(delegate);
    // The row buttons are not widgets; the delegate reports a press with the row's item and the
    // button's kind.
    connect(delegate, &CountItemDelegate::pressed, this, &StockTakeCountScreen::onRowButton);
    listArea_->addWidget(list_);
    emptyText_ = centredLabel(QString(), listArea_);
    emptyText_->setObjectName(QStringLiteral("emptyList"));
    listArea_->addWidget(emptyText_);

    noItems_ = new QWidget(listArea_);
    noItems_->setObjectName(QStringLiteral("noItemsPanel"));
    auto* noItemsColumn = new QVBoxLayout(noItems_);
    noItemsColumn->addStretch(1);
    auto* inventoryIcon = new QLabel(noItems_);
    inventoryIcon->setPixmap(
        ui::materialIcon(QStringLiteral("inventory_2"), palette().color(QPalette::PlaceholderText), 48).pixmap(48, 48));
    noItemsColumn->addWidget(inventoryIcon, 0, Qt::AlignHCenter);
    noItemsColumn->addWidget(centredLabel(QStringLiteral("No items selected"), noItems_));
    noItemsColumn->addWidget(centredLabel(QStringLiteral("This session was created before products were cached. Tap below to "
                                                    "pick a random selection now."),
        noItems_));
    selectItems_ = unfocused(new ui::BusyButton(QStringLiteral("Select Random Items"), noItems_));
    selectItems_->setObjectName(QStringLiteral("selectRandomItems"));
    selectItems_->setIcon(ui::materialIcon(QStringLiteral("shuffle"), palette().color(QPalette::HighlightedText), 20));
    connect(selectItems_, &QPushButton::clicked, this,
        [this] { platform::startDetached(regenerateItems(), QStringLiteral("stock-take-spot-items")); });
    noItemsColumn->addWidget(selectItems_, 0, Qt::AlignHCenter);
    noItemsColumn->addStretch(1);
    listArea_->addWidget(noItems_);
    column->addWidget(listArea_, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 16, 12);
    footer->addStretch(1);
    auto* report = unfocused(new QPushButton(ui::materialIcon(QStringLiteral("checklist"), palette().color(QPalette::HighlightedText), 20),
        QStringLiteral("View Report"), page));
    report->setObjectName(QStringLiteral("viewReport"));
    connect(report, &QPushButton::clicked, this, [this] {
        if (heldSession(container_, sessionId_))
            openInNewTab(container_, reportRoute(sessionId_));
    });
    footer->addWidget(report);
    column->addLayout(footer);
    // Comes last because it writes to both segments and to placeholder_.
    setScannerMode(true);
    return page;
}

void StockTakeCountScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming back to the tab puts the focus in the field again. While a status page is up the
    // field is hidden and this does nothing; redraw() then does it when the content appears.
    focusCapture();
}

bool StockTakeCountScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The press is only noticed, not consumed: the base filter's answer lets it go on to the
    // frame.
    if (watched == placeholder_ && event->type() == QEvent::MouseButtonPress)
        focusCapture();
    return QWidget::eventFilter(watched, event);
}

// Worked out again on each redraw, since the locations may arrive after the session; their
// follower redraws for that reason. The name is empty when the engine doesn't hold this session.
QString StockTakeCountScreen::locationName() const
{
    const StockTakeActiveState* held = heldSession(container_, sessionId_);
    if (!held)
        return {};
    return shownLocationName(held->session.locationName, held->session.locationId,
        container_.read(locationsProvider).valueOr({}));
}

void StockTakeCountScreen::redraw()
{
    // On null the status page is already showing, so there is nothing more to do; the widgets of
    // the hidden counting page keep their old values until the session is held again.
    const StockTakeActiveState* held = pages_->heldOrStatus();
    if (!held)
        return;
    if (pages_->showContent()) {
        // The reader's field was hidden with the page (while the session loaded).
        focusCapture();
    }
    const QString name = locationName();
    title_->setText(name);
    progressText_->setText(QStringLiteral("%1 / %2 counted").arg(held->countedCount()).arg(held->totalCount()));
    progress_->setValue(int(held->progressFraction() * 1000));
    undo_->setEnabled(!held->scanHistory.isEmpty());
    redrawList(*held);
    // The tab is renamed once for each screen. The flag is set before the timer runs, so several
    // redraws in a row don't queue several renames. The rename itself waits for the event loop, so
    // the tab manager isn't changed in the middle of a redraw. An empty tab id means there is no
    // tab to rename.
    if (!tabId_.isEmpty() && !tabTitled_) {
        tabTitled_ = true;
        QTimer::singleShot(0, this, [this, name] {
            container_.notifier(tabManagerProvider).renameTab(tabId_, QStringLiteral("Stock Count \u2013 ") + name);
        });
    }
}

void StockTakeCountScreen::redrawList(const StockTakeActiveState& held)
{
    const StockTakeItems& items = held.items;
    // countedCount() includes the skipped items, so they are taken off to get those really
    // counted. With 10 items, a countedCount() of 6 and 2 skipped, the chips show 10 in all, 4
    // pending, 4 counted and 2 skipped, and the last three add up to the first.
    const qsizetype counts[4] = {items.size(), items.size() - items.countedCount(),
        items.countedCount() - items.skippedCount(), items.skippedCount()};
    for (int i = 0; i < 4; ++i) {
        chips_[i]->setText(chipText(kFilters[i], counts[i]));
        chips_[i]->setChecked(kFilters[i] == filter_);
    }
    model_->show(held.items, filter_, container_.read(deviceIdProvider));
    // The row count is the one after filtering, so the model has to be filled first. A spot check
    // with no rows under the "all" filter has no items, and gets the panel that can select some;
    // under another filter it gets the plain line, as its items may just be in other groups. Other
    // session types get "No items yet".
    if (model_->rowCount() > 0) {
        listArea_->setCurrentWidget(list_);
    } else if (filter_ == ItemFilter::all && held.session.type == StockTakeType::spotCheck) {
        listArea_->setCurrentWidget(noItems_);
    } else {
        emptyText_->setText(filter_ == ItemFilter::all
                ? QStringLiteral("No items yet")
                : QStringLiteral("No ") + itemFilterLabel(filter_).toLower() + QStringLiteral(" items"));
        listArea_->setCurrentWidget(emptyText_);
    }
}

// Changes only what is shown. Scans are still taken in list mode, because neither capture_ nor the
// wedge filter is touched.
void StockTakeCountScreen::setScannerMode(bool scanner)
{
    scannerMode_ = scanner;
    scannerSegment_->setChecked(scanner);
    listSegment_->setChecked(!scanner);
    placeholder_->setVisible(scanner);
}

void StockTakeCountScreen::setFilter(ItemFilter filter)
{
    filter_ = filter;
    redraw();
}

void StockTakeCountScreen::focusCapture()
{
    if (!capture_->isVisible())
        return;
    capture_->setFocus(Qt::OtherFocusReason);
    // Activating this window while a modal dialog is open would compete with the dialog for the
    // keyboard, so it is left out then.
    if (!QApplication::activeModalWidget())
        capture_->activateWindow();
}

void StockTakeCountScreen::submitCapture()
{
    // The text is taken and the field emptied before the scan is handled, so the keys of the next
    // scan start in an empty field even if handling this one opens a dialog.
    const QString code = capture_->text();
    capture_->clear();
    scans_->handleScan(code);
    focusCapture();
}

// Plus, minus and put back go straight to the engine; skip asks first. The list isn't changed
// here: the row is drawn anew when the engine's state comes back through redraw().
void StockTakeCountScreen::onRowButton(const StockTakeItem& item, CountItemDelegate::Button button)
{
    if (!heldSession(container_, sessionId_))
        return;
    StockTakeActiveNotifier& engine = container_.notifier(stockTakeActiveProvider);
    switch (button) {
    case CountItemDelegate::Button::minus:
        platform::startDetached(engine.addToCount(item.variantId, -1), QStringLiteral("stock-take-count"));
        break;
    case CountItemDelegate::Button::plus:
        platform::startDetached(engine.addToCount(item.variantId, 1), QStringLiteral("stock-take-count"));
        break;
    case CountItemDelegate::Button::skip:
        platform::startDetached(confirmSkip(item), QStringLiteral("stock-take-skip"));
        break;
    case CountItemDelegate::Button::putBack:
        platform::startDetached(engine.markPending(item.variantId), QStringLiteral("stock-take-put-back"));
        break;
    }
    focusCapture();
}

// The item is taken by value because the coroutine goes on after onRowButton() has returned, when
// the row it came from may have been replaced.
QCoro::Task<> StockTakeCountScreen::confirmSkip(StockTakeItem item)
{
    QPointer self(this);
    QDialog* question = questionDialog(this, QStringLiteral("Skip this item?"),
        item.productTitle
            + QStringLiteral(" will be left out of the count.\n\nSkipped items still count towards progress, but they are "
                             "NOT included when corrections are applied \u2014 so the stock figure for this line will be left "
                             "exactly as it is.\n\nYou can undo this afterwards with the undo arrow on the row."),
        QStringLiteral("Skip"));
    // The screen can be closed while the question is open, so self is tested before any member is
    // used.
    const int answer = co_await scans_->runDialog(question);
    if (!self)
        co_return;
    // The session is checked again because the engine may have moved to another one during the
    // question; the skip would then land in the wrong session.
    if (answer == QDialog::Accepted && heldSession(container_, sessionId_))
        platform::startDetached(container_.notifier(stockTakeActiveProvider).markSkipped(item.variantId),
            QStringLiteral("stock-take-skip"));
    focusCapture();
}

// Accepting makes no call to the engine here; it brings up the tab with the session list. The
// focus goes back to capture_ only on a refusal, as otherwise the user is leaving this page.
QCoro::Task<> StockTakeCountScreen::confirmClose()
{
    QPointer self(this);
    QDialog* question = questionDialog(this, QStringLiteral("Close session?"),
        QStringLiteral("Uncounted items will remain pending. You can reopen this session from the stock take list."),
        QStringLiteral("Close"));
    const int answer = co_await scans_->runDialog(question);
    if (!self)
        co_return;
    if (answer == QDialog::Accepted)
        container_.notifier(tabManagerProvider).openOrFocus(kStockTakeListRoute);
    else
        focusCapture();
}

QCoro::Task<> StockTakeCountScreen::regenerateItems()
{
    // A second press while a selection is being made is ignored.
    if (regenerating_ || !heldSession(container_, sessionId_))
        co_return;
    QPointer self(this);
    regenerating_ = true;
    selectItems_->setBusy(true);
    selectItems_->setLabel(QStringLiteral("Selecting items\u2026"));
    try {
        // The new items are not returned here; they reach the list through the followed provider.
        // A failure is shown as a message and then falls through to the reset below.
        co_await container_.notifier(stockTakeActiveProvider).regenerateSpotCheckItems();
    } catch (const std::exception& e) {
        if (self)
            ui::showTransientMessage(self, errorMessage(e), ui::MessageTone::Error);
    }
    // Success and failure meet here, so the button becomes usable again in both cases, unless the
    // screen was deleted during the wait.
    if (!self)
        co_return;
    regenerating_ = false;
    selectItems_->setBusy(false);
    selectItems_->setLabel(QStringLiteral("Select Random Items"));
}

} // namespace ravelin::stock_take
