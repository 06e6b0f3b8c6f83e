/*
 * Builds the price labels screen and carries out what is pressed on it. The queue comes in through
 * showQueue, which hands it to both models and sets what is visible; ticks live in selection_, and
 * showSelection brings the row boxes, the bulk bar and the select-all box into line with it.
 * Button presses in the rows arrive from the delegate at onAction, which changes the ticks or
 * starts a coroutine on the provider's notifier. Those coroutines don't edit the lists themselves:
 * the rows change when a new queue arrives. Each one can outlive the screen, so it checks a
 * QPointer before touching a widget after its await.
 */
#include "screens/pricing/price_labels_screen.h"

#include "design/status_tone.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/online_store/products_provider.h"
#include "providers/pricing/price_labels_notifier.h"
#include "screens/pricing/help/pricing_help.h"
#include "screens/pricing/price_label_list_model.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_action.h"
#include "widgets/icon_beside.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pricing {

namespace {

QString poundsOf(double amount)
{
    return money::pounds(pence::fromPounds(amount));
}

QLabel* emptyState(const QString& icon, const QString& text, QWidget* parent)
{
    auto* label = ui::plainLabel(icon + QStringLiteral("\n") + text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    return label;
}

// The view takes ownership of neither the model nor the delegate, so both need a parent of their
// own; the callers give them the screen.
QListView* tileList(PriceLabelListModel* model, PriceLabelDelegate* delegate, QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setModel(model);
    list->setItemDelegate(delegate);
    // Ticks are kept by id in the screen's own set, so Qt's row selection is turned off and there
    // is no second idea of what is selected.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Month headings and the different kinds of tile share a list, so one row's height can't stand
    // for the others.
    list->setUniformItemSizes(false);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, the view would get mouse moves only while a button is held down.
    list->setMouseTracking(true);
    return list;
}

QString errorText(const std::exception_ptr& error)
{
    return QStringLiteral("Error: ") + errorMessage(error);
}

} // namespace

PriceLabelsScreen::PriceLabelsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ui::PageHeader(QStringLiteral("Price Labels"), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showPriceLabelsHelp(this); });
    column->addWidget(header_);
    tabs_ = new QTabWidget(this);
    column->addWidget(tabs_, 1);

    // One delegate serves both lists, and its presses all arrive at onAction with the entry's id,
    // not a row number that a new queue could shift.
    auto* delegate = new PriceLabelDelegate(this);
    connect(delegate, &PriceLabelDelegate::actionPressed, this, &PriceLabelsScreen::onAction);

    // Pending.
    auto* pending = new QWidget(tabs_);
    auto* pendingColumn = new QVBoxLayout(pending);
    pendingEmpty_ = emptyState(QStringLiteral("\u20e0"), QStringLiteral("No pending label changes"), pending);
    pendingColumn->addWidget(pendingEmpty_, 1);
    // The banner, bulk bar, header row and list share this one parent, so showQueue can swap all
    // of them for the empty text with a single call.
    pendingContent_ = new QWidget(pending);
    auto* content = new QVBoxLayout(pendingContent_);
    content->setContentsMargins(0, 0, 0, 0);
    pendingColumn->addWidget(pendingContent_, 1);

    const StatusTheme theme;
    banner_ = new QFrame(pendingContent_);
    banner_->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 6px; }")
                               .arg(statusTint(theme, StatusTone::warning).name(), statusBorder(theme, StatusTone::warning).name()));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->addWidget(ui::iconBeside(QStringLiteral("info_outline"),
                             ui::plainLabel(QStringLiteral("If you have activated products in Shopify, refresh the "
                                                           "product catalogue to update label status."),
                                 banner_),
                             banner_),
        1);
    refresh_ = new ui::BusyButton(QStringLiteral("Refresh Products"), banner_);
    // A click handler can't await, so the coroutine is started detached under a name; the other
    // actions on the screen do the same.
    connect(refresh_, &QPushButton::clicked, this,
        [this] { platform::startDetached(refreshProducts(), QStringLiteral("price-labels-refresh")); });
    bannerRow->addWidget(refresh_);
    content->addWidget(banner_);

    bulkBar_ = new QWidget(pendingContent_);
    auto* bulkRow = new QHBoxLayout(bulkBar_);
    bulkCount_ = ui::plainLabel(QString(), bulkBar_);
    bulkRow->addWidget(bulkCount_, 1);
    bulkAcknowledge_ = new ui::BusyButton(QString(), bulkBar_);
    connect(bulkAcknowledge_, &QPushButton::clicked, this,
        [this] { platform::startDetached(acknowledgeSelected(), QStringLiteral("price-labels-acknowledge")); });
    bulkRow->addWidget(bulkAcknowledge_);
    auto* clear = new QToolButton(bulkBar_);
    clear->setText(QStringLiteral("\u2715"));
    clear->setToolTip(QStringLiteral("Clear selection"));
    connect(clear, &QToolButton::clicked, this, [this] {
        selection_.clear();
        showSelection();
    });
    bulkRow->addWidget(clear);
    content->addWidget(bulkBar_);

    auto* headerRow = new QHBoxLayout;
    selectAll_ = new QCheckBox(pendingContent_);
    // Needed for the partly ticked state that showSelection sets.
    selectAll_->setTristate(true);
    // clicked comes only from a press, not from setCheckState, so showSelection can set the box
    // without running this again. Qt has already moved the box to its next state by now; the call
    // to showSelection at the end replaces that with the state the ticks really give.
    connect(selectAll_, &QCheckBox::clicked, this, [this] {
        const auto& listed = pendingModel_->entries();
        // all_of is true for an empty list, hence the separate test. With 2 of 5 ticked this is
        // false, so the press ticks all 5; a further press then clears them.
        const bool all = !listed.isEmpty() && std::all_of(listed.begin(), listed.end(),
            [this](const PriceLabelChange& change) { return selection_.contains(change.id); });
        if (all) {
            selection_.clear();
        } else {
            for (const PriceLabelChange& change : listed)
                selection_.insert(change.id);
        }
        showSelection();
    });
    headerRow->addWidget(selectAll_);
    summary_ = ui::plainLabel(QString(), pendingContent_);
    headerRow->addWidget(summary_, 1);
    content->addLayout(headerRow);

    pendingModel_ = new PriceLabelListModel(PriceLabelListModel::Tab::Pending, this);
    pendingList_ = tileList(pendingModel_, delegate, pendingContent_);
    content->addWidget(pendingList_, 1);
    tabs_->addTab(pending, QStringLiteral("Pending"));

    // Archived.
    auto* archived = new QWidget(tabs_);
    auto* archivedColumn = new QVBoxLayout(archived);
    archivedEmpty_ = emptyState(QStringLiteral("\u2750"), QStringLiteral("No archived label changes"), archived);
    archivedColumn->addWidget(archivedEmpty_, 1);
    archivedModel_ = new PriceLabelListModel(PriceLabelListModel::Tab::Archived, this);
    archivedList_ = tileList(archivedModel_, delegate, archived);
    archivedColumn->addWidget(archivedList_, 1);
    tabs_->addTab(archived, QStringLiteral("Archived"));

    // Comes last because showQueue uses the widgets and both models made above.
    ui::follow(this, container_, priceLabelsProvider, [this](const QList<PriceLabelChange>& queue) { showQueue(queue); });
}

void PriceLabelsScreen::showQueue(const QList<PriceLabelChange>& queue)
{
    // Both models take the same queue and each picks out its own entries, so an acknowledged label
    // leaves one tab and joins the other in the same pass.
    pendingModel_->setQueue(queue);
    archivedModel_->setQueue(queue);
    const auto& listed = pendingModel_->entries();
    pendingEmpty_->setVisible(listed.isEmpty());
    pendingContent_->setVisible(!listed.isEmpty());
    // The reminder about activating products is shown only while a new product is pending.
    banner_->setVisible(std::any_of(
        listed.begin(), listed.end(), [](const PriceLabelChange& change) { return change.isNewProduct; }));
    summary_->setText(pendingSummary(listed));
    const bool noArchive = archivedModel_->entries().isEmpty();
    archivedEmpty_->setVisible(noArchive);
    archivedList_->setVisible(!noArchive);
    // The select-all state depends on the listed entries as well as the ticks, so it is worked out
    // again for each new queue.
    showSelection();
}

// Must be called after every change to selection_, as nothing else passes the ticks on to the
// model, the bulk bar and the select-all box.
void PriceLabelsScreen::showSelection()
{
    pendingModel_->setSelection(selection_);
    const auto count = selection_.size();
    bulkBar_->setVisible(count > 0);
    bulkCount_->setText(QString::number(count) + (count == 1 ? " item" : " items") + " selected");
    bulkAcknowledge_->setLabel(QStringLiteral("\u2713 Acknowledge ") + QString::number(count));
    const auto& listed = pendingModel_->entries();
    const auto ticked = std::count_if(
        listed.begin(), listed.end(), [this](const PriceLabelChange& change) { return selection_.contains(change.id); });
    // With nothing listed, 0 ticked would equal 0 listed, so the empty list is ruled out first and
    // doesn't show as fully ticked.
    if (!listed.isEmpty() && ticked == listed.size())
        selectAll_->setCheckState(Qt::Checked);
    else if (selection_.isEmpty())
        selectAll_->setCheckState(Qt::Unchecked);
    else
        selectAll_->setCheckState(Qt::PartiallyChecked);
}

void PriceLabelsScreen::toggle(const QString& id)
{
    // remove returns false when the id was not ticked, and that is the case in which it has to be
    // added.
    if (!selection_.remove(id))
        selection_.insert(id);
    showSelection();
}

void PriceLabelsScreen::onAction(const QString& id, PriceLabelDelegate::Action action)
{
    using Action = PriceLabelDelegate::Action;
    switch (action) {
    case Action::Tick:
        toggle(id);
        return;
    case Action::Acknowledge:
    // A new product's "Done" and a price change's "Acknowledge" are the same request to the
    // notifier.
    case Action::Done:
        platform::startDetached(acknowledge(id), QStringLiteral("price-labels-acknowledge"));
        return;
    case Action::Reject:
        // The entry is looked up again by id, and an id that is no longer pending is ignored. The
        // pointer needs no test here: the row was just found, and the Pending tab has no headings.
        if (const int row = pendingModel_->rowOf(id); row >= 0)
            askReject(*pendingModel_->entryAt(row));
        return;
    }
}

void PriceLabelsScreen::askReject(const PriceLabelChange& change)
{
    // What rejecting undoes depends on the mode: a compare-at change names the new price, which is
    // to be removed, while a selling price change names the old price, which is to come back.
    const QString what = change.priceMode == PriceUpdateMode::compareAtRrp
        ? QStringLiteral("Remove the RRP compare-at price of ") + poundsOf(change.newPrice)
            + QStringLiteral(" from Shopify (the selling price is unchanged) and remove this price change?")
        : QStringLiteral("Restore the selling price to ") + poundsOf(change.oldPrice)
            + QStringLiteral(" in Shopify and remove this price change?");
    // The handler keeps its own copy of the change, since the reference points into the model's
    // entries and a new queue may replace them before the user answers.
    ui::confirmAction(this, QStringLiteral("Reject price change?"),
        what + QStringLiteral("\n\nThe physical shelf label is unaffected \u2014 it still shows the original price."),
        QStringLiteral("Reject"),
        [this, change] { platform::startDetached(reject(change), QStringLiteral("price-labels-reject")); });
}

// The id is taken by value so that it lives in the coroutine's own frame; the caller's reference
// may be gone once the task is suspended.
QCoro::Task<> PriceLabelsScreen::acknowledge(QString id)
{
    QPointer<PriceLabelsScreen> self(this);
    try {
        co_await container_.notifier(priceLabelsProvider).acknowledge(id);
    } catch (...) {
        // The task runs detached with no one awaiting it, so an error is shown to the user here.
        // Success shows no message.
        if (self)
            ui::showTransientMessage(self, errorText(std::current_exception()), ui::MessageTone::Error);
    }
}

QCoro::Task<> PriceLabelsScreen::acknowledgeSelected()
{
    QPointer<PriceLabelsScreen> self(this);
    bulkAcknowledge_->setBusy(true);
    // A copy keeps the request to the ids ticked at the time of the press, and gives both
    // iterators below the same set.
    const QSet<QString> sent = selection_;
    try {
        co_await container_.notifier(priceLabelsProvider).acknowledgeBulk(QStringList(sent.begin(), sent.end()));
        if (self) {
            // Reached only when the request succeeds; after a failure the ticks stay, so the user
            // can press again.
            selection_.clear();
            showSelection();
        }
    } catch (...) {
        if (self)
            ui::showTransientMessage(self, errorText(std::current_exception()), ui::MessageTone::Error);
    }
    // The catch above doesn't rethrow, so success and failure both come through here and the
    // button is freed either way.
    if (self)
        bulkAcknowledge_->setBusy(false);
}

// The whole change is held by value, because its mode and old price are still needed for the
// message after the await. For a selling price going from £20.00 to £18.50, the message says
// £20.00 was restored.
QCoro::Task<> PriceLabelsScreen::reject(PriceLabelChange change)
{
    QPointer<PriceLabelsScreen> self(this);
    try {
        co_await container_.notifier(priceLabelsProvider).reject(change);
        if (self)
            ui::showTransientMessage(self,
                change.priceMode == PriceUpdateMode::compareAtRrp
                    ? QStringLiteral("Price change rejected \u2014 RRP compare-at removed.")
                    : QStringLiteral("Price change rejected \u2014 restored ") + poundsOf(change.oldPrice)
                        + QStringLiteral("."));
    } catch (...) {
        if (self)
            ui::showTransientMessage(self, errorText(std::current_exception()), ui::MessageTone::Error);
    }
}

QCoro::Task<> PriceLabelsScreen::refreshProducts()
{
    QPointer<PriceLabelsScreen> self(this);
    refresh_->setBusy(true);
    // A failed download is not shown here: it goes on to the crash log as any
    // unawaited failure does, once the busy flag is cleared.
    std::exception_ptr failed;
    // The exception is kept and not rethrown inside the catch, so that the code after it runs for
    // a failure too.
    try {
        co_await container_.notifier(productsProvider).downloadAll();
    } catch (...) {
        failed = std::current_exception();
    }
    if (self)
        refresh_->setBusy(false);
    // Uses no member of the screen, so the failure is passed on even when the screen has closed
    // meanwhile.
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace ravelin::pricing
