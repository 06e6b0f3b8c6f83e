/*
 * Builds and drives the list of variants that have no cost price. The filters, search and sort
 * live in providers: a control writes its provider, the followed filtered list changes, and
 * redraw() paints chips, texts and rows from that state. Single costs go through startSave() to
 * setCost(), while bulk supplier prices run as one batch through SupplierCostWrites. The applying_
 * flag keeps two batches from overlapping on this screen. The coroutines hold a QPointer to the
 * screen and check it after each wait before touching a widget, as the screen may be closed
 * meanwhile.
 */
#include "screens/finance/stock/finance_missing_cost_screen.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/one_shot_timer.h"
#include "providers/accounting_config_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/stock/overstock_providers.h"
#include "providers/stock/supplier_cost_writes.h"
#include "providers/value_releaser_provider.h"
#include "screens/finance/stock/help/finance_overstock_help.h"
#include "screens/finance/stock/missing_cost_rows.h"
#include "screens/finance/stock/unfinished_banner.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "state/provider_container.h"
#include "utils/export_service/document_output.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/stock/finance_stock_csv.h"
#include "widgets/confirm_action.h"
#include "widgets/flow_layout.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::finance_stock {

namespace {

// The values are the page indexes of body_, so the constructor must insert the pages in this
// order: insertWidget() with an index beyond the current count merely appends. MissingListPage
// pairs with listPages_ in the same way.
enum MissingBodyPage { MissingLoading, MissingFailed, MissingContent };
enum MissingListPage { MissingRows, MissingEmpty };
// How long a load may run before the explanation of the long wait appears; a load that ends sooner
// never shows it.
constexpr std::chrono::milliseconds kSlowAfter{4000};

// A checkable button flips itself when clicked, so the checked state is set again here from the
// provider's value. setChecked() does not emit clicked, hence painting a chip cannot trigger its
// filter. With the label "Have a supplier price: 7" a shown chip reads "✓ Have a supplier price:
// 7".
void markMissingChip(QPushButton* chip, const QString& label, bool shown)
{
    chip->setText((shown ? QStringLiteral("✓ ") : QString()) + label);
    chip->setChecked(shown);
    chip->setToolTip(shown ? QStringLiteral("Showing these — tap to hide") : QStringLiteral("Tap to show these"));
}

// Uses the same fixable() test as the count on the bulk button. With 12 rows listed and 5 of them
// fixable, the button says 5 and the question that follows is also about 5.
QList<MissingCostItem> missingFixable(const QList<MissingCostItem>& items)
{
    QList<MissingCostItem> fixable;
    for (const MissingCostItem& item : items) {
        if (item.fixable())
            fixable.append(item);
    }
    return fixable;
}

} // namespace

// Builds the three pages of body_ and the two of listPages_, leaving the texts that depend on data
// empty for redraw() to fill. The widgets must exist before the provider is followed at the end,
// because redraw() uses them without null checks.
FinanceMissingCostScreen::FinanceMissingCostScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("financeMissingCostScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Missing Cost Prices"), ui::PageHeader::Back::None, this);
    header->helpButton()->setToolTip(QStringLiteral("Help"));
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showFinanceMissingCostHelp(this, barName()); });
    auto* refresh = new QToolButton(header);
    refresh->setText(QStringLiteral("Refresh"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, [this] {
        platform::startDetached(container_.notifier(productsProvider).downloadAll(), QStringLiteral("missing cost refresh"));
    });
    header->addBarWidget(refresh);
    layout->addWidget(header);

    unfinished_ = new UnfinishedBanner(QStringLiteral("Give up these cost prices?"),
        QStringLiteral("The costs Shopify already holds stay as they are; the rest is not sent and stays listed."), this);
    unfinished_->setObjectName(QStringLiteral("missingCostUnfinished"));
    connect(unfinished_, &UnfinishedBanner::finishPressed, this,
        [this] { platform::startDetached(finishUnfinished(), QStringLiteral("missing cost finish")); });
    connect(unfinished_, &UnfinishedBanner::giveUpConfirmed, this, [this] {
        platform::startDetached(giveUpUnfinished(QStringLiteral("Given up on the missing-cost screen")),
            QStringLiteral("missing cost give up"));
    });
    layout->addWidget(unfinished_);

    body_ = new QStackedWidget(this);
    auto* loading = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ui::ProgressRing(28, palette().color(QPalette::Highlight), loading), 0, Qt::AlignHCenter);
    loadingColumn->addWidget(ui::plainLabel(QStringLiteral("Checking every product for a missing cost price…"), loading), 0,
        Qt::AlignHCenter);
    slowLines_ = new QWidget(loading);
    slowLines_->setObjectName(QStringLiteral("missingCostSlow"));
    auto* slowColumn = new QVBoxLayout(slowLines_);
    QLabel* slow = ui::plainLabel(QStringLiteral("This can take a few minutes. A year of orders has to be read from Shopify "
                                                 "to work out what has sold recently, and Shopify limits how fast that can "
                                                 "be fetched."),
        slowLines_);
    slow->setWordWrap(true);
    slowColumn->addWidget(slow);
    QLabel* stay = ui::boldPlainLabel(
        QStringLiteral("Please leave this tab open — the result is then kept for 12 hours, so coming back is instant."), slowLines_);
    stay->setWordWrap(true);
    slowColumn->addWidget(stay);
    slowLines_->hide();
    loadingColumn->addWidget(slowLines_);
    loadingColumn->addStretch(1);
    body_->insertWidget(MissingLoading, loading);

    auto* failed = new QWidget(body_);
    auto* failedColumn = new QVBoxLayout(failed);
    error_ = ui::plainLabel(QString(), failed);
    error_->setObjectName(QStringLiteral("missingCostError"));
    error_->setWordWrap(true);
    failedColumn->addStretch(1);
    failedColumn->addWidget(error_, 0, Qt::AlignHCenter);
    auto* tryAgain = new QPushButton(QStringLiteral("Try again"), failed);
    // Invalidates just the report, unlike Refresh, which downloads the products again.
    connect(tryAgain, &QPushButton::clicked, this, [this] { container_.invalidate(missingCostReportProvider); });
    failedColumn->addWidget(tryAgain, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    body_->insertWidget(MissingFailed, failed);

    auto* content = new QWidget(body_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 8);
    heading_ = ui::boldPlainLabel(QString(), content);
    heading_->setObjectName(QStringLiteral("missingCostHeading"));
    column->addWidget(heading_);
    chipRow_ = new QWidget(content);
    auto* chips = new ui::FlowLayout(chipRow_, 6);
    // Chips are appended in the order of kMissingCostReasons, and redraw() finds each chip by its
    // index in that array, so both must go through the same sequence.
    for (MissingCostReason reason : kMissingCostReasons) {
        auto* chip = new QPushButton(chipRow_);
        chip->setCheckable(true);
        if (reason == MissingCostReason::inStock)
            chip->setStyleSheet(QStringLiteral("color: #C62828;"));
        connect(chip, &QPushButton::clicked, this, [this, reason] { toggleReason(reason); });
        reasonChips_.append(chip);
        chips->addWidget(chip);
    }
    fixableChip_ = new QPushButton(chipRow_);
    fixableChip_->setCheckable(true);
    fixableChip_->setStyleSheet(QStringLiteral("color: palette(highlight);"));
    // Flips the provider's value rather than reading the button's own checked state; redraw() then
    // brings the button in line with the provider.
    connect(fixableChip_, &QPushButton::clicked, this, [this] {
        HeldChoice<bool>& only = container_.notifier(missingCostOnlyFixableProvider);
        only.set(!only.state());
    });
    chips->addWidget(fixableChip_);
    column->addWidget(chipRow_);
    showing_ = ui::plainLabel(QString(), content);
    column->addWidget(showing_);
    shelf_ = ui::plainLabel(QString(), content);
    shelf_->setWordWrap(true);
    column->addWidget(shelf_);
    caveat_ = ui::plainLabel(QStringLiteral("Until a cost is entered, profit figures for these lines assume a cost of about "
                                            "69% of the selling price (bar items by the bar pricing) — a guess that reads "
                                            "as fact."),
        content);
    caveat_->setWordWrap(true);
    caveat_->setStyleSheet(QStringLiteral("font-style: italic;"));
    column->addWidget(caveat_);

    auto* toolbarHost = new QWidget(content);
    auto* toolbar = new ui::FlowLayout(toolbarHost, 6);
    search_ = new QLineEdit(toolbarHost);
    search_->setPlaceholderText(QStringLiteral("Search name, SKU or barcode"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumWidth(220);
    // The held search text is put in before textChanged is connected, so restoring it does not
    // write it back to the provider.
    search_->setText(container_.read(missingCostSearchProvider));
    connect(search_, &QLineEdit::textChanged, this,
        [this](const QString& text) { container_.notifier(missingCostSearchProvider).set(text); });
    toolbar->addWidget(search_);
    sort_ = new QComboBox(toolbarHost);
    for (MissingCostSort sort : kMissingCostSorts)
        sort_->addItem(missingCostSortLabel(sort), int(sort));
    // activated fires for a choice made by the user, not for setCurrentIndex(), so redraw() can
    // select the held sort without setting the provider again. The sort is taken from the item's
    // data, which keeps it independent of the position in the box.
    connect(sort_, &QComboBox::activated, this, [this](int index) {
        container_.notifier(missingCostSortProvider).set(MissingCostSort(sort_->itemData(index).toInt()));
    });
    toolbar->addWidget(sort_);
    barChip_ = new QPushButton(toolbarHost);
    barChip_->setCheckable(true);
    connect(barChip_, &QPushButton::clicked, this,
        [this](bool on) { container_.notifier(missingCostShowBarProvider).set(on); });
    toolbar->addWidget(barChip_);
    useSuggestions_ = new QPushButton(toolbarHost);
    // Takes the rows listed at the moment of the press. Products hidden by the filters or the
    // search are therefore not written, and a later change of filter does not alter the batch
    // being asked about.
    connect(useSuggestions_, &QPushButton::clicked, this, [this] {
        platform::startDetached(applySuggestions(missingFixable(model_->items())), QStringLiteral("missing cost suggestions"));
    });
    toolbar->addWidget(useSuggestions_);
    export_ = new QPushButton(QStringLiteral("Export"), toolbarHost);
    connect(export_, &QPushButton::clicked, this, [this] { platform::startDetached(exportCsv(), QStringLiteral("missing cost export")); });
    toolbar->addWidget(export_);
    column->addWidget(toolbarHost);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    listPages_ = new QStackedWidget(content);
    model_ = new MissingCostRowModel(container_.read(valueReleaserProvider), this);
    list_ = new QListView(listPages_);
    list_->setObjectName(QStringLiteral("missingCostRows"));
    list_->setModel(model_);
    delegate_ = new MissingCostRowDelegate(list_);
    list_->setItemDelegate(delegate_);
    // Spares the view from measuring each row, which requires the delegate to give all rows the
    // same height.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // CurrentChanged opens the editor as soon as a row becomes the current one, so a cost can be
    // typed without a double click.
    list_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::CurrentChanged);
    connect(delegate_, &MissingCostRowDelegate::costEntered, this, &FinanceMissingCostScreen::enterCost);
    connect(delegate_, &MissingCostRowDelegate::buttonPressed, this, [this](int row, MissingCostRowDelegate::Button button) {
        // The row number arrives from the delegate, so it is checked against the model before
        // itemAt() is asked for it.
        if (row < 0 || row >= model_->rowCount())
            return;
        const MissingCostItem& item = model_->itemAt(row);
        switch (button) {
        case MissingCostRowDelegate::Button::copy:
            QGuiApplication::clipboard()->setText(item.displayTitle());
            say(QStringLiteral("Copied \"%1\"").arg(item.displayTitle()), 2000);
            break;
        case MissingCostRowDelegate::Button::save:
            // The button sends the text the model holds for this variant through enterCost(), so
            // pressing it and pressing Enter follow one path.
            enterCost(row, model_->typed(item.variantId()));
            break;
        case MissingCostRowDelegate::Button::use:
            pressUse(row);
            break;
        }
    });
    listPages_->insertWidget(MissingRows, list_);
    emptyText_ = ui::plainLabel(QStringLiteral("Nothing to fix here.\n\nEither every product has a cost price, or the filters "
                                               "above are hiding the ones that do not."),
        listPages_);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    listPages_->insertWidget(MissingEmpty, emptyText_);
    column->addWidget(listPages_, 1);
    body_->insertWidget(MissingContent, content);
    layout->addWidget(body_, 1);

    // redraw() does not touch the unfinished banner, so the banner is filled separately here and
    // again whenever a batch ends or is given up.
    ui::follow(this, container_, missingCostFilteredProvider, [this](const auto&) { redraw(); });
    showUnfinished();
}

// Defined here, where OneShotTimer is a complete type: the header merely declares it, and
// unique_ptr needs the full type to delete it. Cancelling stops a pending wait from outliving the
// screen.
FinanceMissingCostScreen::~FinanceMissingCostScreen()
{
    if (slowTimer_)
        slowTimer_->cancel();
}

// Reads the configuration on each call instead of keeping a copy, so the next redraw, help sheet
// or export uses the current name.
QString FinanceMissingCostScreen::barName() { return container_.read(accountingConfigProvider).config.barIdentity.barName; }

// Starts or ends the wait for a first result. Ending it does not choose a page; redraw() does that
// next, depending on error or content.
void FinanceMissingCostScreen::showLoading(bool loading)
{
    if (!loading) {
        if (slowTimer_)
            slowTimer_->cancel();
        // Dropping the timer is what lets the next load start its own, since a timer still held
        // makes the loading branch return early.
        slowTimer_.reset();
        slowLines_->hide();
        return;
    }
    body_->setCurrentIndex(MissingLoading);
    // Repeated redraws during one load keep the running timer. If a second one comes after 3
    // seconds, the explanation still appears at 4 seconds, not at 7. A timer that has already
    // fired is also kept, so the lines stay visible until the load ends.
    if (slowTimer_)
        return;
    slowTimer_ = container_.read(timerFactoryProvider)();
    QPointer self(this);
    slowTimer_->start(kSlowAfter, [self] {
        if (self)
            self->slowLines_->show();
    });
}

// Paints the screen from the providers and keeps no state of its own, so it can be called at any
// time after construction. Loading is handled first, then an error, then the content.
void FinanceMissingCostScreen::redraw()
{
    const state::AsyncValue<QList<MissingCostItem>> shown = container_.read(missingCostFilteredProvider);
    if (shown.isLoading()) {
        // A new filter or report being worked out leaves the rows shown until it comes.
        if (!shown.hasValue())
            showLoading(true);
        return;
    }
    showLoading(false);
    if (shown.hasError()) {
        error_->setText(QStringLiteral("Could not build the report: ") + shown.error());
        body_->setCurrentIndex(MissingFailed);
        return;
    }
    // Chip counts, heading and shelf value come from the whole report, while the rows, the bulk
    // button and the export follow the filtered list. Switching a reason off therefore hides rows
    // without changing the number on its chip.
    const QList<MissingCostItem> report = container_.read(missingCostReportProvider).valueOr({});
    const MissingCostTotals totals = missingCostTotals(report);
    const QList<MissingCostItem> items = shown.valueOr({});
    const QString bar = barName();
    if (report.isEmpty()) {
        heading_->setText(QStringLiteral("Every product has a cost price recorded."));
    } else {
        heading_->setText(QStringLiteral("%1 without a cost price").arg(totals.count));
    }
    const bool any = !report.isEmpty();
    chipRow_->setVisible(any);
    caveat_->setVisible(any);
    const MissingCostReasons reasons = container_.read(missingCostReasonFilterProvider);
    for (size_t i = 0; i < kMissingCostReasons.size(); ++i) {
        const MissingCostReason reason = kMissingCostReasons[i];
        markMissingChip(reasonChips_[qsizetype(i)],
            QStringLiteral("%1: %2").arg(missingCostReasonLabel(reason)).arg(totals.countOf(reason)), reasons.contains(reason));
    }
    fixableChip_->setVisible(any && totals.fixable > 0);
    markMissingChip(fixableChip_, QStringLiteral("Have a supplier price: %1").arg(totals.fixable),
        container_.read(missingCostOnlyFixableProvider));
    // Shown when the filters hide something: with 10 in the report and 4 listed, the heading says
    // 10 and this line says "showing 4". With all 10 listed it is hidden.
    showing_->setVisible(any && items.size() != report.size());
    showing_->setText(QStringLiteral("showing %1").arg(items.size()));
    shelf_->setVisible(any && totals.shelfValuePence > 0);
    shelf_->setText(money::total(totals.shelfValuePence)
        + QStringLiteral(" of stock on the shelf cannot be valued — that is its SELLING price, because the cost is exactly what "
                         "is missing."));
    sort_->setCurrentIndex(sort_->findData(int(container_.read(missingCostSortProvider))));
    barChip_->setText(QStringLiteral("Include ") + bar);
    barChip_->setChecked(container_.read(missingCostShowBarProvider));
    // Counted over the listed rows, unlike the fixable chip above, because the button writes just
    // those.
    const qsizetype fixable = std::count_if(items.cbegin(), items.cend(), [](const MissingCostItem& item) { return item.fixable(); });
    useSuggestions_->setVisible(fixable > 0);
    useSuggestions_->setText(QStringLiteral("Use supplier price for %1").arg(fixable));
    // A redraw can come while a batch is still running, for example when the search changes, and
    // must not enable the button again.
    useSuggestions_->setEnabled(!applying_);
    export_->setEnabled(!items.isEmpty());
    listPages_->setCurrentIndex(items.isEmpty() ? MissingEmpty : MissingRows);
    model_->setItems(items, bar);
    body_->setCurrentIndex(MissingContent);
}

// Changes a copy of the set and hands it back whole. remove() reports whether the reason was
// present: pressing a reason that is in the set takes it out, and pressing it again finds nothing
// to remove and inserts it.
void FinanceMissingCostScreen::toggleReason(MissingCostReason reason)
{
    HeldChoice<MissingCostReasons>& filter = container_.notifier(missingCostReasonFilterProvider);
    MissingCostReasons reasons = filter.state();
    if (!reasons.remove(reason))
        reasons.insert(reason);
    filter.set(std::move(reasons));
}

// Keeps the text as well, so lastMessage() can still give it after the message has vanished from
// the screen.
void FinanceMissingCostScreen::say(const QString& text, int durationMs)
{
    lastMessage_ = text;
    ui::showTransientMessage(this, text, ui::MessageTone::Normal, durationMs);
}

// Text that parses to no cost ends silently in startSave(), with no message and nothing sent.
void FinanceMissingCostScreen::enterCost(int row, const QString& text)
{
    if (row >= 0 && row < model_->rowCount())
        startSave(row, parseTypedCost(text));
}

void FinanceMissingCostScreen::pressUse(int row)
{
    if (row >= 0 && row < model_->rowCount())
        startSave(row, model_->useCost(row));
}

// Common end of typing a cost and pressing the supplier price. It does nothing without a cost or
// while the same variant is still being saved, so a double press sends one request; other variants
// can be saved at the same time.
void FinanceMissingCostScreen::startSave(int row, std::optional<double> cost)
{
    if (!cost || model_->saving(model_->itemAt(row).variantId()))
        return;
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine. Captures would be gone with the temporary lambda while the save is still waiting.
    // The item is copied too, because row numbers may shift when the list is refreshed.
    platform::startDetached(
        [](QPointer<FinanceMissingCostScreen> self, MissingCostItem item, double value) -> QCoro::Task<> {
            if (self)
                co_await self->setCost(std::move(item), value);
        }(QPointer(this), model_->itemAt(row), *cost),
        QStringLiteral("missing cost save"));
}

// The online store is written first and the cached catalogue afterwards, so a refused request
// leaves the catalogue with its old state and the variant still listed.
QCoro::Task<bool> FinanceMissingCostScreen::setCost(MissingCostItem item, double cost)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative costs;
    // infinity passes that test and is caught by isfinite().
    if (!(cost > 0) || !std::isfinite(cost))
        co_return false;
    const std::shared_ptr<ShopifyCatalogueApi> api = container_.read(shopifyCatalogueApiProvider);
    if (!api) {
        say(SupplierCostWrites::kNotConnected);
        co_return false;
    }
    QPointer self(this);
    // Set before the first wait, as startSave() relies on this mark to turn away a second save of
    // the same variant.
    model_->setSaving(item.variantId(), true);
    std::optional<QString> failure;
    try {
        co_await api->updateInventoryItemCost(item.inventoryItemId(), cost);
        if (self)
            container_.notifier(productsProvider).patchVariantCosts({{item.variantId(), cost}});
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // The screen is gone, so no row or message can be updated, but the caller still learns whether
    // the write succeeded.
    if (!self)
        co_return !failure;
    // Cleared on success and failure alike; otherwise startSave() would refuse this variant from
    // then on.
    model_->setSaving(item.variantId(), false);
    if (failure) {
        say(QStringLiteral("Could not save the cost for ") + item.displayTitle() + QStringLiteral(": ") + *failure);
        co_return false;
    }
    model_->markSaved(item.variantId());
    co_return true;
}

// Checks applying_ before asking, and writeSuggestions() checks it again, because another batch
// may have started while the question was open.
QCoro::Task<> FinanceMissingCostScreen::applySuggestions(QList<MissingCostItem> items)
{
    if (applying_ || items.isEmpty())
        co_return;
    QPointer self(this);
    QString title = suggestionsQuestionTitle(items.size());
    QString question = suggestionsQuestionText(items.size());
    QString confirm = QStringLiteral("Use them");
    const bool yes = co_await ui::askToConfirm(this, std::move(title), std::move(question), std::move(confirm));
    if (!self || !yes)
        co_return;
    co_await writeSuggestions(std::move(items));
}

QCoro::Task<> FinanceMissingCostScreen::writeSuggestions(QList<MissingCostItem> items)
{
    if (applying_)
        co_return;
    QPointer self(this);
    // Raised before the first wait, so a second call finds it set and returns. endApplying()
    // lowers it on both outcomes, since exceptions are turned into a message below.
    applying_ = true;
    useSuggestions_->setEnabled(false);
    QList<SupplierCostAsk> asks;
    for (const MissingCostItem& item : items) {
        // Guards the dereference of supplierCost: an item that is not fixable is left out of the
        // batch, even if a caller passes one.
        if (item.fixable())
            asks.append({item.variantId(), item.inventoryItemId(), item.displayTitle(), *item.supplierCost});
    }
    SupplierCostWrites writes(container_);
    SupplierCostsOutcome outcome;
    try {
        outcome = co_await writes.run(std::move(asks));
    } catch (...) {
        // The journal could not be read: nothing was sent.
        outcome.failure = errorMessage(std::current_exception());
    }
    if (self)
        endApplying(outcome.message());
}

// Shares applying_ with writeSuggestions(), so a resumed batch and a new one cannot run together
// from this screen. One press handles the first entry; if more remain, the banner is refreshed
// afterwards and can be pressed again.
QCoro::Task<> FinanceMissingCostScreen::finishUnfinished()
{
    const QList<OperationEntry> open = SupplierCostWrites(container_).unfinished();
    if (applying_ || open.isEmpty())
        co_return;
    QPointer self(this);
    applying_ = true;
    useSuggestions_->setEnabled(false);
    SupplierCostWrites writes(container_);
    QString message;
    try {
        const SupplierCostsOutcome outcome = co_await writes.resume(open.front().id);
        message = outcome.message();
    } catch (...) {
        message = errorMessage(std::current_exception());
    }
    if (self)
        endApplying(message);
}

// Refused while a batch is running, so the entry being written is not given up underneath it.
QCoro::Task<> FinanceMissingCostScreen::giveUpUnfinished(QString why)
{
    const QList<OperationEntry> open = SupplierCostWrites(container_).unfinished();
    if (applying_ || open.isEmpty())
        co_return;
    QPointer self(this);
    SupplierCostWrites writes(container_);
    std::optional<QString> failure;
    try {
        co_await writes.giveUp(open.front().id, std::move(why));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure)
        say(QStringLiteral("Could not give up: ") + *failure);
    // Refreshed after a failure too, so the banner reflects what the journal holds rather than
    // what was attempted.
    showUnfinished();
}

// Clears the flag before anything else and reads the unfinished entries last, so that the banner
// shows what this batch left open, if anything.
void FinanceMissingCostScreen::endApplying(const QString& message)
{
    applying_ = false;
    useSuggestions_->setEnabled(true);
    say(message);
    showUnfinished();
}

void FinanceMissingCostScreen::showUnfinished()
{
    unfinished_->showOpen(SupplierCostWrites(container_).unfinished());
}

QCoro::Task<> FinanceMissingCostScreen::exportCsv()
{
    QPointer self(this);
    // Built before the first wait, so the file holds the rows listed when Export was pressed, with
    // their filters, even if the list changes during the save.
    const QString csv = rowsToCsv(missingCostCsvRows(model_->items(), barName()));
    QString path;
    std::optional<QString> failure;
    try {
        const DocumentOutput output(container_.read(desktopLauncherProvider));
        path = co_await output.saveAndOpenCsv(csv, kMissingCostCsvName);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    say(failure ? QStringLiteral("Export failed: ") + *failure : QStringLiteral("Exported to ") + path);
}

} // namespace ravelin::finance_stock
