/*
 * Builds the overstock page once, then keeps it in step with the report provider. A new report
 * goes through redraw, which picks the loading, error or content page and rebuilds the summary,
 * then through showLines, which applies the band and the sort and hands the result to the card
 * model. A card's button comes back through pressed into a coroutine that holds busy_ while a
 * price change runs and remembers the old price in applied_, so the same card can take it back.
 * After a wait the coroutines check a QPointer before touching members, because the screen may be
 * gone by then.
 */
#include "screens/finance/stock/finance_overstock_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/value_releaser.h"
#include "providers/platform_providers.h"
#include "providers/stock/overstock_promotion.h"
#include "providers/stock/overstock_providers.h"
#include "providers/stock/overstock_sales_provider.h"
#include "providers/value_releaser_provider.h"
#include "screens/finance/stock/help/finance_overstock_help.h"
#include "screens/finance/stock/overstock_card_list.h"
#include "screens/finance/stock/unfinished_banner.h"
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

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace ravelin::finance_stock {

namespace {

// The values are the page indexes of body_, so the pages must be inserted in this order:
// QStackedWidget appends a page whose index is past its end.
enum OverstockBodyPage { OverstockLoading, OverstockFailed, OverstockContent };
// Page indexes of listPages_, under the same insertion rule.
enum OverstockListPage { OverstockCardsPage, OverstockEmptyPage };

// Shown when the report itself has no lines; kEmptyBand is for a report with lines of which the
// chosen band holds none.
const QString kEmptyReport = QStringLiteral(
    "Nothing is overstocked on this window. Every line with stock is selling at a reasonable rate for what is held.");
const QString kEmptyBand = QStringLiteral("No lines in that band.");
// The position here ties a chip to its band: chips_[i] stands for kChipBands[i], which
// setBandFilter relies on.
const std::array<OverstockBand, 4> kChipBands = {
    OverstockBand::dead, OverstockBand::veryslow, OverstockBand::slow, OverstockBand::aboveTarget};

QFrame* overstockDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// One captioned figure of the summary row. An empty note adds no label, so the figure ends at its
// value.
QWidget* overstockFigure(const QString& label, const QString& value, const QString& note, QWidget* parent)
{
    auto* figure = new QWidget(parent);
    auto* column = new QVBoxLayout(figure);
    column->setContentsMargins(0, 0, 16, 0);
    QLabel* caption = ui::plainLabel(label, figure);
    caption->setStyleSheet(QStringLiteral("font-size: 11px;"));
    column->addWidget(caption);
    QLabel* figureValue = ui::boldPlainLabel(value, figure);
    figureValue->setObjectName(QStringLiteral("figureValue"));
    column->addWidget(figureValue);
    if (!note.isEmpty()) {
        QLabel* noteLabel = ui::plainLabel(note, figure);
        noteLabel->setObjectName(QStringLiteral("figureNote"));
        noteLabel->setStyleSheet(QStringLiteral("font-style: italic; font-size: 11px;"));
        column->addWidget(noteLabel);
    }
    return figure;
}

// Takes widgets made without a parent and gives them to the page, which then owns and deletes
// them. The equal stretches above and below keep the group in the middle of the height.
QWidget* centredOverstockPage(QList<QWidget*> widgets, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    for (QWidget* widget : widgets) {
        widget->setParent(page);
        // A wrapping text takes the page's width (it centres its own lines): held to its
        // one-line hint it would be cut to its first line.
        const auto* text = qobject_cast<const QLabel*>(widget);
        column->addWidget(widget, 0, text && text->wordWrap() ? Qt::Alignment() : Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

} // namespace

// Builds every widget before it follows the report, because redraw and showLines use the boxes,
// pages, chips and model without checking them for null.
FinanceOverstockScreen::FinanceOverstockScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), releaser_(container.read(valueReleaserProvider))
{
    setObjectName(QStringLiteral("financeOverstockScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Overstock"), ui::PageHeader::Back::None, this);
    header->helpButton()->setToolTip(QStringLiteral("Help"));
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showFinanceOverstockHelp(this); });
    auto* refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("overstockRefresh"));
    refresh->setIcon(ui::materialIcon(QStringLiteral("refresh"), palette().color(QPalette::ButtonText)));
    refresh->setToolTip(QStringLiteral("Re-read sales"));
    // Shared by the refresh button and "Try again". The window is read at the press, not captured
    // here, so with 180 days chosen it is the 180-day sales that are refreshed, whatever was
    // chosen when the screen opened.
    const auto reread = [this] {
        const int window = container_.read(overstockWindowProvider);
        platform::startDetached(container_.notifier(overstockSalesProvider(window)).refresh(), QStringLiteral("overstock sales"));
    };
    connect(refresh, &QToolButton::clicked, this, reread);
    header->addBarWidget(refresh);
    layout->addWidget(header);

    unfinished_ = new UnfinishedBanner(QStringLiteral("Give up this price change?"),
        QStringLiteral("What Shopify and the records already hold stays as it is; the rest is not sent."), this);
    unfinished_->setObjectName(QStringLiteral("overstockUnfinished"));
    // The banner's signals cannot await a coroutine, so both answers start one detached; the
    // coroutine looks up the open entry itself.
    connect(unfinished_, &UnfinishedBanner::finishPressed, this,
        [this] { platform::startDetached(finishUnfinished(), QStringLiteral("overstock finish")); });
    connect(unfinished_, &UnfinishedBanner::giveUpConfirmed, this, [this] {
        platform::startDetached(giveUpUnfinished(QStringLiteral("Given up on the overstock screen")), QStringLiteral("overstock give up"));
    });
    layout->addWidget(unfinished_);

    body_ = new QStackedWidget(this);
    auto* reading = ui::plainLabel(QStringLiteral("Reading sales history…"), nullptr);
    body_->insertWidget(OverstockLoading,
        centredOverstockPage({new ui::ProgressRing(28, palette().color(QPalette::Highlight), nullptr), reading}, body_));
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), 36, QColor(0xC6, 0x28, 0x28)));
    error_ = ui::plainLabel(QString(), nullptr);
    error_->setObjectName(QStringLiteral("overstockError"));
    error_->setWordWrap(true);
    auto* tryAgain = new QPushButton(QStringLiteral("Try again"));
    connect(tryAgain, &QPushButton::clicked, this, reread);
    body_->insertWidget(OverstockFailed, centredOverstockPage({errorIcon, error_, tryAgain}, body_));

    auto* content = new QWidget(body_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 8);
    // Holds an empty row at first; redraw fills it and empties it again for each report.
    summary_ = new QWidget(content);
    summary_->setObjectName(QStringLiteral("overstockSummary"));
    auto* summaryColumn = new QVBoxLayout(summary_);
    summaryColumn->setContentsMargins(0, 0, 0, 0);
    summaryRow_ = new QHBoxLayout;
    summaryColumn->addLayout(summaryRow_);
    column->addWidget(summary_);
    column->addWidget(overstockDivider(content));

    auto* toolbarHost = new QWidget(content);
    auto* toolbar = new ui::FlowLayout(toolbarHost, 6);
    window_ = new QComboBox(toolbarHost);
    // The day count is stored as item data as well as shown, so redraw can find the entry by
    // number: 180 finds "Last 180 days".
    for (int days : kOverstockWindows)
        window_->addItem(QStringLiteral("Last %1 days").arg(days), days);
    toolbar->addWidget(window_);
    sort_ = new QComboBox(toolbarHost);
    for (OverstockSort sort : kOverstockSorts)
        sort_->addItem(overstockSortLabel(sort), int(sort));
    toolbar->addWidget(sort_);
    // A press on a checked chip unchecks it and clears the filter; a press on another moves the
    // filter there. Qt sends clicked for user presses but not for setChecked, so setBandFilter can
    // set the chips without being called again.
    for (OverstockBand band : kChipBands) {
        auto* chip = new QPushButton(overstockBandLabel(band), toolbarHost);
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this,
            [this, band](bool on) { setBandFilter(on ? std::optional(band) : std::nullopt); });
        chips_.append(chip);
        toolbar->addWidget(chip);
    }
    shownCount_ = ui::plainLabel(QString(), toolbarHost);
    toolbar->addWidget(shownCount_);
    export_ = new QPushButton(ui::materialIcon(QStringLiteral("download"), palette().color(QPalette::ButtonText)),
        QStringLiteral("Export CSV"), toolbarHost);
    export_->setFlat(true);
    connect(export_, &QPushButton::clicked, this, [this] { platform::startDetached(exportCsv(), QStringLiteral("overstock export")); });
    toolbar->addWidget(export_);
    column->addWidget(toolbarHost);
    column->addWidget(overstockDivider(content));

    listPages_ = new QStackedWidget(content);
    model_ = new OverstockCardModel(releaser_, this);
    list_ = new QListView(listPages_);
    list_->setObjectName(QStringLiteral("overstockCards"));
    list_->setModel(model_);
    auto* delegate = new OverstockCardDelegate(model_, list_);
    list_->setItemDelegate(delegate);
    // Lets the view take one row's size for all of them, which holds as long as the delegate gives
    // every card the same size.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    connect(delegate, &OverstockCardDelegate::buttonPressed, this, &FinanceOverstockScreen::pressed);
    listPages_->insertWidget(OverstockCardsPage, list_);
    auto* thumb = new QLabel;
    thumb->setPixmap(ui::materialPixmap(QStringLiteral("thumb_up_outlined"), 40, palette().color(QPalette::PlaceholderText)));
    emptyText_ = ui::plainLabel(QString(), nullptr);
    emptyText_->setObjectName(QStringLiteral("overstockEmpty"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    listPages_->insertWidget(OverstockEmptyPage, centredOverstockPage({thumb, emptyText_}, listPages_));
    column->addWidget(listPages_, 1);
    body_->insertWidget(OverstockContent, content);
    layout->addWidget(body_, 1);

    // The signal activated comes from a user's choice and not from setCurrentIndex, so redraw can
    // move the box without writing the window back to the provider.
    connect(window_, &QComboBox::activated, this, [this](int index) {
        const QVariant days = window_->itemData(index);
        container_.notifier(overstockWindowProvider).set(days.isValid() ? days.toInt() : kDefaultOverstockWindow);
    });
    connect(sort_, &QComboBox::activated, this, [this](int index) { setSort(OverstockSort(sort_->itemData(index).toInt())); });

    // A change of window reaches the screen by this path too: the box sets the provider and the
    // report that follows calls redraw.
    ui::follow(this, container_, overstockReportProvider, [this](const auto&) { redraw(); });
    showUnfinished();
}

// Read from the model and not from report_, so the filter and the sort are already applied;
// exportCsv uses the same list.
const QList<OverstockItem>& FinanceOverstockScreen::shownLines() const { return model_->lines(); }

// Also moves the box, so that a sort set from code shows there. This does not send activated, so
// the call does not come round again.
void FinanceOverstockScreen::setSort(OverstockSort sort)
{
    sortChoice_ = sort;
    sort_->setCurrentIndex(sort_->findData(int(sort)));
    showLines();
}

// Checks the chip of the given band and unchecks the others, so at most one is on: dead checks
// chips_[0], and no band unchecks all four.
void FinanceOverstockScreen::setBandFilter(std::optional<OverstockBand> band)
{
    band_ = band;
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setChecked(band_ == kChipBands[size_t(i)]);
    showLines();
}

// Loading is tested before failure and data, so a report still being built never replaces report_.
// A failure shows its own page and leaves report_ as it was.
void FinanceOverstockScreen::redraw()
{
    const state::AsyncValue<QList<OverstockItem>>& value = container_.read(overstockReportProvider);
    // The window can be set outside this box, so the box is matched to the provider on every call,
    // even while loading.
    window_->setCurrentIndex(window_->findData(container_.read(overstockWindowProvider)));
    if (value.isLoading()) {
        // A report being built again leaves the lines shown until the new ones come.
        if (!value.hasValue())
            body_->setCurrentIndex(OverstockLoading);
        return;
    }
    if (value.hasError()) {
        error_->setText(QStringLiteral("Couldn't read sales: ") + value.error());
        body_->setCurrentIndex(OverstockFailed);
        return;
    }
    // The exchange puts the new lines in report_ first and hands the old list to the releaser.
    releaser_->release(std::exchange(report_, value.valueOr({})));
    // A layout item does not own its widget, so both are deleted. The stretch at the end has no
    // widget, and deleting null does nothing.
    while (QLayoutItem* item = summaryRow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    qsizetype dead = 0;
    bool supplierCost = false;
    for (const OverstockItem& line : report_) {
        dead += line.band() == OverstockBand::dead ? 1 : 0;
        // Becomes true at the first line that has a unit cost which was not recorded, and stays
        // true; it decides whether the supplier price note is shown.
        supplierCost = supplierCost || (line.unitCost && !line.costRecorded);
    }
    const CashTiedUp cash = totalCashTiedUp(report_);
    // Tells the reader that the total is partial: 1 gives "1 line could not be priced", 3 gives "3
    // lines could not be priced", and 0 gives no note.
    const QString unpriced = cash.unpriced == 0
        ? QString()
        : QStringLiteral("%1 line%2 could not be priced").arg(cash.unpriced).arg(cash.unpriced == 1 ? "" : "s");
    summaryRow_->addWidget(overstockFigure(QStringLiteral("Slow-moving lines"), QString::number(report_.size()), {}, summary_));
    summaryRow_->addWidget(overstockFigure(QStringLiteral("Dead (no sales)"), QString::number(dead), {}, summary_));
    summaryRow_->addWidget(overstockFigure(QStringLiteral("Cash tied up"), money::total(cash.pence), unpriced, summary_));
    summaryRow_->addWidget(overstockFigure(QStringLiteral("Above target"), money::total(totalExcessCashTiedUp(report_)),
        QStringLiteral("the part that could be freed"), summary_));
    summaryRow_->addWidget(overstockFigure(
        QStringLiteral("Measured over"), QStringLiteral("%1 days").arg(container_.read(overstockWindowProvider)), {}, summary_));
    // The note, or failing that a stretch, takes the spare width, so the figures stay together on
    // the left.
    if (supplierCost) {
        QLabel* note = ui::plainLabel(QStringLiteral("Some costs came from a supplier price rather than a recorded cost."), summary_);
        note->setObjectName(QStringLiteral("supplierCostNote"));
        note->setStyleSheet(QStringLiteral("font-style: italic;"));
        note->setWordWrap(true);
        summaryRow_->addWidget(note, 1);
    } else {
        summaryRow_->addStretch(1);
    }
    body_->setCurrentIndex(OverstockContent);
    // The sort and band outlive the report, so they are applied again to the new lines.
    showLines();
}

// The step between report_ and the model, run after a new report, sort or band and after a price
// change. It works on its own list, so report_ keeps all its lines and clearing the band brings
// them back without a new read.
void FinanceOverstockScreen::showLines()
{
    // Every band shown shares the report's list; one band is copied out of it.
    QList<OverstockItem> shown;
    if (!band_) {
        shown = report_;
    } else {
        for (const OverstockItem& line : report_) {
            if (line.band() == *band_)
                shown.append(line);
        }
    }
    // The report comes worst first, and a band of it keeps that order.
    if (sortChoice_ != OverstockSort::worstFirst)
        shown = sortOverstockItems(std::move(shown), sortChoice_);
    shownCount_->setText(QStringLiteral("%1 shown").arg(shown.size()));
    export_->setEnabled(!shown.isEmpty());
    // The text depends on the whole report and not on the filtered list: 12 lines with none dead,
    // filtered to dead, give the band text.
    emptyText_->setText(report_.isEmpty() ? kEmptyReport : kEmptyBand);
    listPages_->setCurrentIndex(shown.isEmpty() ? OverstockEmptyPage : OverstockCardsPage);
    // Comes last because the list is moved away here; its size and emptiness have to be read
    // before. The promotions go along so that a card can offer its revert.
    model_->setLines(std::move(shown), applied_);
}

// Asks for the open entries afresh each time, so the banner follows what a run, a finish or a
// give-up has just left behind.
void FinanceOverstockScreen::showUnfinished()
{
    unfinished_->showOpen(OverstockPromotions(container_).unfinished());
}

// Keeps the text as well, since the message on screen goes away by itself.
void FinanceOverstockScreen::say(const QString& text, bool failed)
{
    lastMessage_ = text;
    ui::showTransientMessage(this, text, failed ? ui::MessageTone::Error : ui::MessageTone::Normal);
}

// A row with an applied promotion reverts whichever button was pressed. On other rows the button
// is an index into the candidates, and an index outside them is ignored.
void FinanceOverstockScreen::pressed(int row, int button)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const OverstockItem line = model_->lineAt(row);
    if (model_->promotionAt(row) == PromotionRow::applied) {
        platform::startDetached(revertPromotion(line), QStringLiteral("overstock revert"));
        return;
    }
    const QList<pricing::PromoCandidate> candidates = model_->candidatesAt(row);
    if (button < 0 || button >= candidates.size())
        return;
    // Candidates are priced in pounds while the change works in pence: 12.50 becomes 1250.
    platform::startDetached(applyPromotion(line, pence::fromPounds(candidates[button].price)), QStringLiteral("overstock promotion"));
}

// The line is taken by value so that it lives in the coroutine for the whole change, even if the
// model gets new lines meanwhile. QCoro starts a task at once, so nothing on this thread comes
// between the busy_ check and runPromotion setting it.
QCoro::Task<> FinanceOverstockScreen::applyPromotion(OverstockItem line, qint64 pricePence)
{
    if (busy_)
        co_return;
    const ProductVariant& variant = line.variant();
    // The default variant title is left out, so a product without real variants goes by its
    // product title alone.
    PromotionAsk ask{PromotionAsk::Kind::apply, line.product->id, variant.id, line.product->title,
        variant.title == ProductVariant::kDefaultTitle ? std::nullopt : std::optional(variant.title), pricePence,
        pence::fromPounds(line.price)};
    co_await runPromotion(std::move(ask));
}

// The price to write comes from applied_ and not from the line. After a promotion from 40.00 to
// 34.00 it holds 4000 for the variant, and 4000 goes where applyPromotion put 3400.
QCoro::Task<> FinanceOverstockScreen::revertPromotion(OverstockItem line)
{
    const ProductVariant& variant = line.variant();
    if (busy_ || !applied_.contains(variant.id))
        co_return;
    PromotionAsk ask{PromotionAsk::Kind::revert, line.product->id, variant.id, line.product->title,
        variant.title == ProductVariant::kDefaultTitle ? std::nullopt : std::optional(variant.title),
        applied_.value(variant.id), pence::fromPounds(line.price)};
    co_await runPromotion(std::move(ask));
}

// Both callers check busy_ first; this sets it and clears it again whether the run succeeds or
// throws.
QCoro::Task<> FinanceOverstockScreen::runPromotion(PromotionAsk ask)
{
    busy_ = true;
    // Turns null if the screen is destroyed during the wait; no member may be used after that.
    QPointer self(this);
    OverstockPromotions promotions(container_);
    PromotionOutcome outcome;
    // The ask is copied here before it is moved into the run, so that after a throw the outcome
    // still says which change it was about.
    outcome.ask = ask;
    try {
        outcome = co_await promotions.run(std::move(ask));
    } catch (...) {
        // The journal could not be read: nothing was sent.
        outcome.failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // The change run may be an unfinished one of the same line, finished instead.
    const PromotionAsk& ran = outcome.ask;
    // Remembers the old price only once the new one is written. A revert forgets it when the price
    // was put back or was found changed elsewhere; otherwise it stays, and the revert can be tried
    // again.
    if (ran.kind == PromotionAsk::Kind::apply && outcome.priceWritten)
        applied_.insert(ran.variantId, ran.oldPence);
    else if (ran.kind == PromotionAsk::Kind::revert && (outcome.priceWritten || outcome.changedElsewherePence))
        applied_.remove(ran.variantId);
    busy_ = false;
    // A price that was written still shows as an error if a later step failed.
    say(outcome.message(), !outcome.priceWritten || !outcome.failedSteps.isEmpty());
    showUnfinished();
    // Gives the model the changed applied_, so the card turns to its other state without a new
    // report.
    showLines();
}

// Takes the first open entry, the same one giveUpUnfinished takes, and shares busy_ with the price
// changes so that the two do not overlap.
QCoro::Task<> FinanceOverstockScreen::finishUnfinished()
{
    const QList<OperationEntry> open = OverstockPromotions(container_).unfinished();
    if (busy_ || open.isEmpty())
        co_return;
    busy_ = true;
    QPointer self(this);
    OverstockPromotions promotions(container_);
    // After the try just one of the two is set: a throw leaves the outcome empty and sets the
    // failure, which is why the last branch can read the failure unchecked.
    std::optional<PromotionOutcome> outcome;
    std::optional<QString> failure;
    try {
        outcome = co_await promotions.resume(open.front().id);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    busy_ = false;
    if (outcome)
        say(outcome->message(), !outcome->priceWritten || !outcome->failedSteps.isEmpty());
    else
        say(*failure, true);
    showUnfinished();
}

// The reason is taken by value because the caller's text may be gone before the wait ends. With no
// open entry it does nothing.
QCoro::Task<> FinanceOverstockScreen::giveUpUnfinished(QString why)
{
    const QList<OperationEntry> open = OverstockPromotions(container_).unfinished();
    if (open.isEmpty())
        co_return;
    QPointer self(this);
    OverstockPromotions promotions(container_);
    co_await promotions.giveUp(open.front().id, std::move(why));
    if (self)
        showUnfinished();
}

QCoro::Task<> FinanceOverstockScreen::exportCsv()
{
    QPointer self(this);
    // The text is made before the wait, so the file holds the lines shown at the press even if the
    // sort or band changes while it is saved.
    const QString csv = rowsToCsv(overstockCsvRows(model_->lines()));
    QString path;
    std::optional<QString> failure;
    try {
        // Made inside the try so that a failure here is reported like a failed save.
        const DocumentOutput output(container_.read(desktopLauncherProvider));
        path = co_await output.saveAndOpenCsv(csv, kOverstockCsvName);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure)
        say(QStringLiteral("Export failed: ") + *failure, true);
    else
        say(QStringLiteral("Exported to ") + path, false);
}

} // namespace ravelin::finance_stock
