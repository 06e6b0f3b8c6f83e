/*
 * Shows the outcome of one session and carries its figures to the store: ticked items are
 * reconciled with sales, the confirmed quantities are applied, and the session is closed. redraw()
 * fills the widgets from the held session and the page's own selection and reconciliation fields;
 * handlers change those fields and then call it. reconcile() has to succeed before apply() does
 * anything, because it fills reconciliation_, finalQtys_ and reconciledCounts_, which
 * dropReconciliation() clears together. The longer actions are coroutines, so the page may be gone
 * and the held session changed after each wait, and both are looked at again before they are used.
 */
#include "screens/stock_take/stock_take_report_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/desktop_launcher.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/stock/stock_settings.h"
#include "providers/stock/stock_take_active_provider.h"
#include "screens/stock_take/ask_question.h"
#include "screens/stock_take/help/stock_take_help.h"
#include "screens/stock_take/inventory_summary_card.h"
#include "screens/stock_take/reconcile_dialogs.h"
#include "screens/stock_take/report_item_list.h"
#include "screens/stock_take/session_pages.h"
#include "screens/stock_take/stock_take_routes.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/stock/stock_take_errors.h"
#include "utils/export_service/document_output.h"
#include "utils/stock/stock_take_report.h"
#include "widgets/await_dialog.h"
#include "widgets/busy_button.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ravelin::stock_take {

namespace {

// Adds a plain "s" for every number but 1, zero included: "0 items", "1 item", "2 items". It suits
// only words that form their plural that way.
QString plural(qsizetype n, const QString& word) { return QString::number(n) + u' ' + word + (n == 1 ? QString() : QStringLiteral("s")); }

// The order is shared with the counts and colours arrays in redraw(), which fill the cards by
// index; a name added or moved here must be matched there.
const char* const kCardNames[] = {"Total", "Ready", "Applied", "Skipped", "Pending"};

} // namespace

// Share of short items among the ready ones, as a whole percentage. The booleans add up as 0 or 1.
qint64 StockTakeReportScreen::shortPercent(const StockTakeItems& items)
{
    qint64 ready = 0;
    qint64 shortItems = 0;
    for (const StockTakeItemRecord& item : items.records()) {
        ready += isReady(*item);
        shortItems += isShort(*item);
    }
    // With nothing ready the result is 0 and the division is skipped. Halves round away from zero:
    // 3 short of 8 ready is 37.5 and gives 38, while 1 of 3 gives 33.
    return ready == 0 ? 0 : qint64(std::round(double(shortItems) * 100.0 / double(ready)));
}

// Builds the lines of the notification mail. An item expected at 5 and set to 8 reads "was 5, set
// to 8 (+3)"; set to 3 it ends in "(-2)", and left at 5 in "(0)".
QStringList StockTakeReportScreen::applyLines(const QMap<QString, qint64>& finalQtys, const StockTakeItems& items)
{
    QStringList lines;
    for (auto it = finalQtys.constBegin(); it != finalQtys.constEnd(); ++it) {
        // A quantity whose item is not among those given is still listed, by its variant id and
        // without the old figure, so no correction is missing from the mail.
        const StockTakeItem* item = items.find(it.key());
        if (!item) {
            lines.append(QStringLiteral("- %1: set to %2").arg(it.key()).arg(it.value()));
            continue;
        }
        // Shopify names the single variant of a product without options "Default Title", which
        // would say nothing to the reader, so the product title stands alone.
        const bool titled = !item->variantTitle.isEmpty() && item->variantTitle != QLatin1String("Default Title");
        const QString name = titled ? item->productTitle + u' ' + item->variantTitle : item->productTitle;
        const qint64 change = it.value() - item->expectedQty;
        lines.append(QStringLiteral("- %1: was %2, set to %3 (%4%5)")
                         .arg(name)
                         .arg(item->expectedQty)
                         .arg(it.value())
                         .arg(change >= 1 ? QStringLiteral("+") : QString())
                         .arg(change));
    }
    // The map runs in order of variant id; sorting the finished lines puts them in order of the
    // names that are read.
    std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return lines;
}

StockTakeReportScreen::StockTakeReportScreen(state::ProviderContainer& container, QString sessionId, QWidget* parent)
    : QWidget(parent), container_(container), sessionId_(std::move(sessionId))
{
    setObjectName(QStringLiteral("stockTakeReportScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created before buildReport(), which uses it as the parent of the report page.
    pages_ = new SessionPages(container_, sessionId_, QStringLiteral("reportError"), this);
    report_ = buildReport();
    pages_->setContent(report_);
    layout->addWidget(pages_);

    // Followed only after the report is built, since redraw() writes to its labels, list and
    // buttons.
    ui::follow(this, container_, stockTakeActiveProvider, [this](const auto&) { redraw(); });
    ui::follow(this, container_, showCostAndPriceProvider, [this](bool) { redraw(); }, ui::Now::No);
    // Left to the event loop so that the constructor has finished before the selection is reset or
    // a load begins. With this page as context, the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        if (heldSession(container_, sessionId_)) {
            resetSelection();
            return;
        }
        // Set before the load starts, because redraw() may see the session at any moment from then
        // on and has to tick the ready items the first time it does.
        resetWhenHeld_ = true;
        platform::startDetached(container_.notifier(stockTakeActiveProvider).loadSession(sessionId_),
            QStringLiteral("stock-take-report-open"));
    });
}

// Creates the widgets with empty texts and keeps pointers to those that change; redraw() supplies
// the figures. The order of the addWidget calls is the order on screen, from title bar to footer.
QWidget* StockTakeReportScreen::buildReport()
{
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* page = new QWidget(pages_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 8, 8);
    title_ = ui::plainLabel(QString(), page);
    title_->setObjectName(QStringLiteral("reportTitle"));
    QFont titleFont = title_->font();
    titleFont.setPointSize(15);
    title_->setFont(titleFont);
    bar->addWidget(title_, 1);
    auto* exportPdfButton = new QToolButton(page);
    exportPdfButton->setObjectName(QStringLiteral("exportPdf"));
    exportPdfButton->setIcon(ui::materialIcon(QStringLiteral("picture_as_pdf"), ink, 22));
    exportPdfButton->setToolTip(QStringLiteral("Export PDF"));
    connect(exportPdfButton, &QToolButton::clicked, this, [this] { platform::startDetached(exportPdf(), QStringLiteral("stock-take-pdf")); });
    bar->addWidget(exportPdfButton);
    close_ = new QPushButton(QStringLiteral("Close Session"), page);
    close_->setFlat(true);
    connect(close_, &QPushButton::clicked, this, [this] { platform::startDetached(confirmClose(), QStringLiteral("stock-take-close")); });
    bar->addWidget(close_);
    auto* help = new QToolButton(page);
    help->setIcon(ui::materialIcon(QStringLiteral("help_outline"), ink, 22));
    help->setToolTip(QStringLiteral("Help"));
    connect(help, &QToolButton::clicked, this, [this] { showStockTakeReportHelp(this); });
    bar->addWidget(help);
    column->addLayout(bar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    auto* cardsArea = new QScrollArea(page);
    cardsArea->setFrameShape(QFrame::NoFrame);
    cardsArea->setWidgetResizable(true);
    cardsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cards = new QWidget(cardsArea);
    auto* cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    for (const char* name : kCardNames) {
        auto* card = new QFrame(cards);
        card->setFrameShape(QFrame::StyledPanel);
        auto* cardColumn = new QVBoxLayout(card);
        QLabel* value = centredLabel(QString(), card);
        value->setObjectName(QStringLiteral("card") + QLatin1String(name));
        QFont big = value->font();
        big.setPointSize(20);
        big.setBold(true);
        value->setFont(big);
        cardColumn->addWidget(value);
        cardColumn->addWidget(centredLabel(QLatin1String(name), card));
        cardValues_.append(value);
        cardRow->addWidget(card);
    }
    cardsArea->setWidget(cards);
    // Measured after the cards are in the row. With the height fixed and the vertical bar off, a
    // narrow window scrolls the cards sideways.
    cardsArea->setFixedHeight(cards->sizeHint().height() + 4);
    body->addWidget(cardsArea);
    // Starts empty and only marks the place between the cards and the banner; redraw() puts the
    // summary card here when the session has one.
    summarySlot_ = new QVBoxLayout;
    body->addLayout(summarySlot_);

    banner_ = new QFrame(page);
    banner_->setObjectName(QStringLiteral("shortBanner"));
    // The selector names this frame, so the background and rounding are not passed on to the
    // labels and the button inside it.
    banner_->setStyleSheet(QStringLiteral("#shortBanner { background: rgba(255, 152, 0, 26); border-radius: 8px; }"));
    auto* bannerRow = new QHBoxLayout(banner_);
    auto* warning = new QLabel(banner_);
    warning->setPixmap(ui::materialIcon(QStringLiteral("warning_amber"), QColor(0xFF, 0x98, 0x00), 20).pixmap(20, 20));
    bannerRow->addWidget(warning);
    bannerText_ = ui::plainLabel(QString(), banner_);
    bannerText_->setObjectName(QStringLiteral("shortBannerText"));
    bannerRow->addWidget(bannerText_, 1);
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), banner_);
    dismiss->setFlat(true);
    connect(dismiss, &QPushButton::clicked, this, [this] {
        bannerDismissed_ = true;
        redraw();
    });
    bannerRow->addWidget(dismiss);
    body->addWidget(banner_);

    readyLine_ = new QWidget(page);
    auto* readyRow = new QHBoxLayout(readyLine_);
    readyRow->setContentsMargins(0, 0, 0, 0);
    readyText_ = ui::boldPlainLabel(QString(), readyLine_);
    readyText_->setObjectName(QStringLiteral("readyLine"));
    readyRow->addWidget(readyText_, 1);
    auto* all = new QPushButton(QStringLiteral("All"), readyLine_);
    all->setFlat(true);
    connect(all, &QPushButton::clicked, this, [this] {
        selection_.clear();
        if (const StockTakeActiveState* held = heldSession(container_, sessionId_))
            for (const StockTakeItemRecord& item : held->items.records())
                if (isReady(*item))
                    selection_.insert(item->variantId);
        redraw();
    });
    readyRow->addWidget(all);
    auto* none = new QPushButton(QStringLiteral("None"), readyLine_);
    none->setFlat(true);
    connect(none, &QPushButton::clicked, this, [this] {
        selection_.clear();
        redraw();
    });
    readyRow->addWidget(none);
    body->addWidget(readyLine_);

    model_ = new ReportItemModel(this);
    list_ = new QListView(page);
    list_->setObjectName(QStringLiteral("reportList"));
    list_->setModel(model_);
    // Ticks are kept in selection_ by variant id, not in the view's own selection, so they do not
    // depend on row positions.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* delegate = new ReportItemDelegate(list_);
    list_->setItemDelegate(delegate);
    connect(delegate, &ReportItemDelegate::toggled, this, &StockTakeReportScreen::toggle);
    body->addWidget(list_, 1);
    column->addLayout(body, 1);

    auto* footer = new QFrame(page);
    footer->setObjectName(QStringLiteral("applyFooter"));
    footer->setFrameShape(QFrame::StyledPanel);
    auto* footerColumn = new QVBoxLayout(footer);
    applyError_ = ui::plainLabel(QString(), footer);
    applyError_->setObjectName(QStringLiteral("applyError"));
    applyError_->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12pt;"));
    footerColumn->addWidget(applyError_);
    auto* footerRow = new QHBoxLayout;
    selectedText_ = ui::plainLabel(QString(), footer);
    selectedText_->setObjectName(QStringLiteral("selectedCount"));
    footerRow->addWidget(selectedText_, 1);
    action_ = new ui::BusyButton(QStringLiteral("Reconcile"), footer);
    action_->setObjectName(QStringLiteral("footerAction"));
    // One button serves both steps. Which one runs is decided at the click from reconciled_, the
    // same flag that sets the label in redraw().
    connect(action_, &QPushButton::clicked, this, [this] {
        if (reconciled_)
            platform::startDetached(apply(), QStringLiteral("stock-take-apply"));
        else
            platform::startDetached(reconcile(), QStringLiteral("stock-take-reconcile"));
    });
    footerRow->addWidget(action_);
    footerColumn->addLayout(footerRow);
    column->addWidget(footer);
    return page;
}

// Brings every changing widget in line with the current state. It can be called at any time:
// without a held session it leaves the report as it is.
void StockTakeReportScreen::redraw()
{
    const StockTakeActiveState* held = pages_->heldOrStatus();
    if (!held)
        return;
    // The flag is cleared before resetSelection(), which calls redraw() itself; left set, the two
    // would call each other without end. That inner call has drawn everything, hence the return.
    if (resetWhenHeld_) {
        resetWhenHeld_ = false;
        resetSelection();
        return;
    }
    pages_->showContent();
    const StockTakeSession& session = held->session;
    title_->setText(QStringLiteral("Report \u2014 ") + session.locationName);
    close_->setVisible(session.status == StockTakeStatus::inProgress || session.status == StockTakeStatus::partiallyApplied);

    // In the order of kCardNames. Each item is tested for each kind separately, so the last four
    // figures need not add up to the total.
    qsizetype counts[5] = {held->items.size(), 0, 0, 0, 0};
    for (const StockTakeItemRecord& item : held->items.records()) {
        counts[1] += isReady(*item);
        counts[2] += item->correctionApplied;
        counts[3] += item->status == StockTakeItemStatus::skipped;
        counts[4] += item->status == StockTakeItemStatus::pending;
    }
    const QString muted = palette().color(QPalette::PlaceholderText).name();
    // Pending turns orange from one item upwards and is muted at zero, so the colour appears only
    // while something is uncounted.
    const QString colours[] = {muted, QStringLiteral("#1E88E5"), QStringLiteral("#43A047"), muted,
        counts[4] >= 1 ? QStringLiteral("#FF9800") : muted};
    for (int i = 0; i < 5; ++i) {
        cardValues_[i]->setText(QString::number(counts[i]));
        cardValues_[i]->setStyleSheet(QStringLiteral("color: %1;").arg(colours[i]));
    }

    const bool costAndPrice = container_.read(showCostAndPriceProvider);
    // The layout does not own the widgets placed in it: taking an item out leaves its widget on
    // the page, so both are deleted, or old summary cards would pile up.
    while (QLayoutItem* old = summarySlot_->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    if (session.summary)
        summarySlot_->addWidget(inventorySummaryCard(*session.summary, session.deviceLabels, costAndPrice, report_));

    const qint64 percent = shortPercent(held->items);
    // Shown only above the threshold: at a threshold of 10, a share of 10 stays quiet and 11
    // warns. The share is already rounded, so 10.4 counts as 10. Once dismissed, the banner stays
    // hidden through later redraws.
    banner_->setVisible(!bannerDismissed_ && percent > session.warnThresholdPct);
    bannerText_->setText(QStringLiteral("%1% of counted items are short \u2014 exceeds the %2% warning threshold.")
                             .arg(percent)
                             .arg(session.warnThresholdPct));
    readyLine_->setVisible(counts[1] > 0);
    readyText_->setText(QStringLiteral("Ready to apply (%1)").arg(counts[1]));

    model_->show(held->items, {selection_, reconciled_, reconciliation_.soldQuantities(), finalQtys_, costAndPrice});

    applyError_->setVisible(held->applyError.has_value());
    applyError_->setText(held->applyError.value_or(QString()));
    // While corrections are being sent the footer shows progress in place of the selection; %L
    // writes the numbers with the locale's digit grouping.
    if (held->isApplying && held->applyingCount > 0)
        selectedText_->setText(QStringLiteral("Applying\u2026 %L1 of %L2 set").arg(held->appliedSoFar).arg(held->applyingCount));
    else
        selectedText_->setText(plural(selection_.size(), QStringLiteral("item")) + QStringLiteral(" selected"));
    action_->setLabel(reconciled_ ? QStringLiteral("Apply to Shopify") : QStringLiteral("Reconcile"));
    action_->setIcon(ui::materialIcon(reconciled_ ? QStringLiteral("check") : QStringLiteral("calculate"), palette().color(QPalette::ButtonText), 20));
    // Before reconciling, the page's own flag tells whether work is running; afterwards the
    // engine's does, as applying happens there.
    const bool busy = reconciled_ ? held->isApplying : reconciling_;
    action_->setBusy(busy);
    // Disabled during work as well as with nothing ticked, so a second click cannot start a second
    // run.
    action_->setEnabled(!selection_.isEmpty() && !busy);
}

// Ticks the ready items of the session as held now and starts over with no reconciliation. It runs
// when the session first becomes available and after a successful apply; if the session is not
// held, the selection is left empty.
void StockTakeReportScreen::resetSelection()
{
    selection_.clear();
    if (const StockTakeActiveState* held = heldSession(container_, sessionId_))
        for (const StockTakeItemRecord& item : held->items.records())
            if (isReady(*item))
                selection_.insert(item->variantId);
    dropReconciliation();
    redraw();
}

// The sold quantities and confirmed figures were worked out for the former set of items, so a
// changed tick discards them and the button returns to "Reconcile".
void StockTakeReportScreen::toggle(const QString& variantId)
{
    // remove() returns true if the id was there, so one call both unticks a ticked item and tells
    // when an unticked one has to be added.
    if (!selection_.remove(variantId))
        selection_.insert(variantId);
    dropReconciliation();
    redraw();
}

// Clears the four fields that describe one reconciliation; they are valid only together. It does
// not draw, so the caller has to follow it with redraw().
void StockTakeReportScreen::dropReconciliation()
{
    reconciled_ = false;
    reconciliation_ = {};
    finalQtys_.clear();
    reconciledCounts_.clear();
}

// Compares the ticked items with sales, lets the user confirm the quantities and keeps the result
// for apply(). Nothing is kept if the user cancels or the comparison fails.
QCoro::Task<> StockTakeReportScreen::reconcile()
{
    const StockTakeActiveState* held = heldSession(container_, sessionId_);
    if (!held || reconciling_)
        co_return;
    // Copied by value: the held items may change during the waits below, and the dialog and the
    // stored counts must describe the same figures that were reconciled.
    QList<StockTakeItem> items;
    for (const StockTakeItemRecord& item : held->items.records())
        if (selection_.contains(item->variantId))
            items.append(*item);
    if (items.isEmpty())
        co_return;
    // The page can be deleted while the coroutine is suspended, after which its members may not be
    // touched. self turns null then and is checked after each wait.
    QPointer self(this);
    state::ProviderContainer& container = container_;
    const QString locationId = held->session.locationId;
    reconciling_ = true;
    redraw();
    try {
        const StockTakeReconciliation reconciled = co_await reconcileWithSales(
            container.read(shopifyInventoryApiProvider), container.read(shopifyOrdersApiProvider), items, locationId);
        if (!self)
            co_return;
        auto* dialog = new ReconciliationDialog(items, reconciled.soldQuantities(), reconciled.finalQuantities(), this);
        QMap<QString, qint64> confirmed;
        // The quantities are read while the dialog is being accepted, so it is not needed after
        // the wait. The variable written to lives in the suspended coroutine's frame.
        connect(dialog, &QDialog::accepted, this, [dialog, &confirmed] { confirmed = dialog->quantities(); });
        const int answer = co_await ui::awaitDialog(dialog);
        if (!self)
            co_return;
        if (answer == QDialog::Accepted) {
            reconciliation_ = reconciled;
            finalQtys_ = confirmed;
            reconciled_ = true;
            reconciledCounts_.clear();
            // Stores the counts that were reconciled, not those held by now. If an item was 7 at
            // the start and another device made it 9 while the dialog was open, 7 is stored and
            // applyRefusal() sees the difference.
            for (const StockTakeItem& item : items)
                reconciledCounts_.insert(item.variantId, item.countedQty);
        }
    } catch (...) {
        if (self)
            ui::showTransientMessage(self,
                QStringLiteral("Reconciliation failed: ") + StockTakeError::textOf(std::current_exception()),
                ui::MessageTone::Error);
    }
    if (!self)
        co_return;
    // Reached after acceptance, cancelling and failure alike, so the button does not stay busy
    // once the work has ended.
    reconciling_ = false;
    redraw();
}

// Returns the reason for not applying, or nothing when the held session still matches what was
// reconciled. It changes no state; apply() drops the reconciliation.
std::optional<QString> StockTakeReportScreen::applyRefusal() const
{
    const StockTakeActiveState* held = heldSession(container_, sessionId_);
    if (!held)
        return kApplyNotOpenHere;
    qsizetype changed = 0;
    for (auto it = reconciledCounts_.constBegin(); it != reconciledCounts_.constEnd(); ++it) {
        const StockTakeItem* item = held->items.find(it.key());
        // An item that has vanished from the session counts as changed, just like one with another
        // count.
        if (!item || item->countedQty != it.value())
            ++changed;
    }
    if (changed == 0)
        return std::nullopt;
    return QStringLiteral("Nothing was applied: %1 changed since reconciling \u2014 Reconcile again.")
        .arg(plural(changed, QStringLiteral("count")));
}

// Sends the confirmed quantities, then reports the result and prepares a mail. A refusal or an
// error ends it before the success message.
QCoro::Task<> StockTakeReportScreen::apply()
{
    StockTakeActiveNotifier& engine = container_.notifier(stockTakeActiveProvider);
    if (!reconciled_ || finalQtys_.isEmpty())
        co_return;
    // Applied only to the session reconciled and with its counts as they were then: a
    // count changed since (here or on another device) would be marked applied without
    // its new figure being sent.
    if (const std::optional<QString> refusal = applyRefusal()) {
        dropReconciliation();
        redraw();
        ui::showTransientMessage(this, *refusal, ui::MessageTone::Error);
        co_return;
    }
    const StockTakeActiveState* before = engine.held();
    // No wait lies between the check above and this point, so the session read here is still the
    // one that was checked.
    QPointer self(this);
    state::ProviderContainer& container = container_;
    // Session and quantities are copied because the mail needs them at the end, and
    // resetSelection() has cleared finalQtys_ by then.
    const StockTakeSession session = before->session;
    const QMap<QString, qint64> finalQtys = finalQtys_;
    co_await engine.applyCorrections(reconciliation_.corrections(finalQtys));
    if (!self)
        co_return;
    // Looked up again, as the earlier pointer may no longer be valid after the wait and another
    // session may be held by now.
    const StockTakeActiveState* after = heldSession(container, sessionId_);
    if (after && after->applyError) {
        // The quantities expected were read at reconciling: a refusal of the store (the
        // stock changed since) would repeat until they are read again. A failure with
        // no answer stays reconciled, to be tried again.
        QString text = QStringLiteral("Apply failed: ") + *after->applyError;
        if (after->applyRefused) {
            dropReconciliation();
            redraw();
            text += kReconcileAgain;
        }
        ui::showTransientMessage(self, text, ui::MessageTone::Error);
        co_return;
    }
    // Built before resetSelection() redraws the page. If the session is no longer held, the empty
    // item list makes each line fall back to the variant id.
    const QStringList lines = applyLines(finalQtys, after ? after->items : StockTakeItems());
    ui::showTransientMessage(self, plural(finalQtys.size(), QStringLiteral("correction")) + QStringLiteral(" applied to Shopify"));
    resetSelection();
    const QString recipients = container.read(stockTakeNotificationEmailsProvider);
    // Without recipients in the settings the work ends here; the corrections are already applied.
    if (recipients.isEmpty())
        co_return;
    const QString subject = QStringLiteral("Stock Take applied \u2014 ") + session.locationName;
    const QString body = plural(finalQtys.size(), QStringLiteral("inventory correction")) + QStringLiteral(" applied to Shopify for ")
        + session.locationName + QStringLiteral(".\n\n") + lines.join(u'\n');
    // Opens a prepared message through a mailto address, leaving the sending to the desktop's mail
    // program.
    container.read(desktopLauncherProvider)->openUrl(mailtoUrl(recipients, subject, body));
}

// Closes the session in one of two ways: after a plain question, or, when uncounted items are to
// be zeroed, after a sheet on which the user ticks which ones. Cancelling either dialog leaves the
// session open.
QCoro::Task<> StockTakeReportScreen::confirmClose()
{
    const StockTakeActiveState* held = heldSession(container_, sessionId_);
    if (!held)
        co_return;
    QPointer self(this);
    state::ProviderContainer& container = container_;
    // Pending items not zeroed already (after a reload, or by another device).
    QList<StockTakeItem> pending = held->itemsToZero();
    const QString locationId = held->session.locationId;
    // The plain question also serves a session that zeroes uncounted items but has none left to
    // zero.
    if (!held->session.zeroUncounted || pending.isEmpty()) {
        const int answer = co_await ui::awaitDialog(questionDialog(this, QStringLiteral("Close session?"),
            QStringLiteral("The session will be marked complete. Uncounted items will remain as-is in Shopify."),
            QStringLiteral("Close Session")));
        if (self && answer == QDialog::Accepted)
            co_await closeAndShowList();
        co_return;
    }
    // The sheet shows each item's stock as the online store has it now, and each zero is
    // sent expecting that figure: stock booked in after the review is never zeroed.
    if (const std::shared_ptr<ShopifyInventoryApi> inventory = container.read(shopifyInventoryApiProvider)) {
        QStringList variantIds;
        for (const StockTakeItem& item : pending)
            variantIds.append(item.variantId);
        QMap<QString, qint64> onHand;
        try {
            onHand = co_await inventory->getVariantStockAtLocation(variantIds, locationId);
        } catch (...) {
            if (self)
                ui::showTransientMessage(self, QStringLiteral("Apply failed: ") + StockTakeError::textOf(std::current_exception()),
                    ui::MessageTone::Error);
            // Without current stock figures there is nothing sound to review, so the close is
            // abandoned and the session stays open.
            co_return;
        }
        if (!self)
            co_return;
        // An item the store gave no figure for keeps the expected quantity it had. One expected at
        // 5 that the store now has at 3 is shown, and later sent, as 3.
        for (StockTakeItem& item : pending)
            item.expectedQty = onHand.value(item.variantId, item.expectedQty);
    }
    // Keeps the figures as the sheet shows them, so that a change to the session while it is open
    // does not alter what each zero expects.
    QHash<QString, qint64> reviewed;
    for (const StockTakeItem& item : pending)
        reviewed.insert(item.variantId, item.expectedQty);
    auto* sheet = new ZeroReviewSheet(pending, this);
    QSet<QString> ticked;
    connect(sheet, &QDialog::accepted, this, [sheet, &ticked] { ticked = sheet->selected(); });
    if (co_await ui::awaitDialog(sheet) != QDialog::Accepted || !self)
        co_return;
    // With nothing ticked no zero is sent and the session simply closes.
    if (!ticked.isEmpty()) {
        StockTakeActiveNotifier& engine = container.notifier(stockTakeActiveProvider);
        // Checked again as the session stands now: an item counted on another device
        // while the sheet was open, or zeroed since, is left alone.
        const StockTakeActiveState* now = heldSession(container, sessionId_);
        if (!now) {
            ui::showTransientMessage(self, kZeroNotOpenHere, ui::MessageTone::Error);
            co_return;
        }
        QList<StockCorrection> zeroes;
        // Sent are the items both ticked and still to be zeroed, as {id, 0, 3} for one reviewed at
        // 3. The second test keeps out an id with no reviewed figure, for which value() would give
        // 0.
        for (const StockTakeItem& item : now->itemsToZero())
            if (ticked.contains(item.variantId) && reviewed.contains(item.variantId))
                zeroes.append({item.variantId, 0, reviewed.value(item.variantId)});
        if (!zeroes.isEmpty())
            co_await engine.applyCorrections(zeroes);
        if (!self)
            co_return;
        // A failed apply stops here, so the session stays open and closing can be tried again.
        if (const StockTakeActiveState* after = heldSession(container, sessionId_); after && after->applyError) {
            ui::showTransientMessage(self, QStringLiteral("Apply failed: ") + *after->applyError, ui::MessageTone::Error);
            co_return;
        }
    }
    co_await closeAndShowList();
}

// Last step of both ways through confirmClose().
QCoro::Task<> StockTakeReportScreen::closeAndShowList()
{
    QPointer self(this);
    state::ProviderContainer& container = container_;
    // closeSession() takes no id, so this check is what ties it to this page's session: another
    // one may have been opened while a dialog was waiting.
    if (!heldSession(container, sessionId_)) {
        ui::showTransientMessage(this, kCloseNotOpenHere, ui::MessageTone::Error);
        co_return;
    }
    try {
        co_await container.notifier(stockTakeActiveProvider).closeSession();
    } catch (...) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("Close failed: ") + StockTakeError::textOf(std::current_exception()),
                ui::MessageTone::Error);
        // The list is opened only after a successful close; on failure the report stays in front.
        co_return;
    }
    // If the page went away during the wait, the user is not pulled to the list.
    if (self)
        container.notifier(tabManagerProvider).openOrFocus(kStockTakeListRoute);
}

// Builds the PDF from the session as it is held now, then saves and opens it. The container is
// used through a local reference, so the export can finish after the page is closed; only the
// error message needs the page.
QCoro::Task<> StockTakeReportScreen::exportPdf()
{
    const StockTakeActiveState* held = heldSession(container_, sessionId_);
    if (!held)
        co_return;
    QPointer self(this);
    state::ProviderContainer& container = container_;
    // Copied because the file name is made from it after the wait, when the held state may have
    // moved on.
    const StockTakeSession session = held->session;
    try {
        const QByteArray pdf = co_await buildStockTakePdf(session, held->items, container.read(showCostAndPriceProvider),
            container.read(sortCsvByScanOrderProvider), session.summary);
        const DocumentOutput output(container.read(desktopLauncherProvider));
        co_await output.saveAndOpenPdf(pdf, stockTakeReportFileName(session));
    } catch (const std::exception& e) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("PDF export failed: ") + errorMessage(e), ui::MessageTone::Error);
    }
}

} // namespace ravelin::stock_take
