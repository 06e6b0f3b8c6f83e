/*
 * Shows the shared restock list grouped by supplier, fills it from recent sales and turns a
 * supplier's group into a draft order. The providers hold the lines, offers and suppliers, while
 * the screen keeps only view state such as busy_, error_, stale_, expanded_ and creating_. A
 * change in either leads to redraw(), which sets the toolbar and banners and rebuilds the group
 * cards from nothing. Slow work runs in detached coroutines that may outlive the screen, so they
 * check a QPointer after waiting and before touching it.
 */
#include "screens/restock/restock_list_screen.h"

#include "design/widgets/material_icon.h"
#include "models/purchasing/supplier_order.h"
#include "platform/detached_task.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/stock/restock_list_provider.h"
#include "providers/suppliers/restock_offers_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/restock/restock_list_rows.h"
#include "services/online_store/shopify_exception.h"
#include "services/orders/shopify_orders_api.h"
#include "utils/money_text.h"
#include "utils/online_store/sold_quantities.h"
#include "utils/stock/restock_suggestions.h"
#include "utils/stock/supplier_restock_suggestions.h"
#include "widgets/flow_layout.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::restock {

namespace {

constexpr int kIconSize = 18;
// The sales windows on offer, in days. The combo box is filled from this list, and setWindowDays()
// accepts no other value.
constexpr std::array kWindows{7, 14, 28, 90};
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kInfo(0x19, 0x76, 0xD2);

// The words carry their own leading space. Only a count of 1 takes the singular, so 0 gives "0
// lines".
QString counted(qsizetype count, const char* one, const char* many)
{
    return QString::number(count) + QString::fromUtf8(count == 1 ? one : many);
}

// The frame must have its object name before this call, because the style is tied to that name.
// Without the name in the selector the tint would also reach child labels, as QLabel is itself a
// QFrame.
void tintFrame(QFrame* frame, const QColor& colour)
{
    QColor tint = colour;
    tint.setAlphaF(0.10f);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                             .arg(frame->objectName(), tint.name(QColor::HexArgb)));
}

} // namespace

// Builds the fixed parts once: header, toolbar, banners, and a stack that shows either the empty
// page or the scrolled groups. Later redraws change only their texts and visibility, and replace
// the cards inside groups_.
RestockListScreen::RestockListScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("restockListScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Restock List"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this,
        [this] { showHelpDialog(this, QStringLiteral("Restock List"), restockListHelp()); });
    column->addWidget(header);
    column->addWidget(buildToolbar());
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    column->addWidget(line);

    // The box is what gets shown or hidden, and the label handed back through the last argument
    // takes the text of each error.
    errorBox_ = banner(QStringLiteral("error"), kRed, QString(), &errorBanner_);
    errorBanner_->setObjectName(QStringLiteral("restockListError"));
    column->addWidget(errorBox_);
    // The wording is fixed, so no label is kept, and redraw() only switches this banner on and
    // off.
    truncatedBanner_ = banner(QStringLiteral("info"), kInfo,
        QStringLiteral("That window has more orders than could be read in one go — the suggestions cover the most "
                       "recent 5,000 orders. Try a shorter window for a complete picture."),
        nullptr);
    column->addWidget(truncatedBanner_);
    windowBanner_ = banner(QStringLiteral("info"), kInfo,
        QStringLiteral("The online store gives this app the last %1 days of orders, so a 90-day window reads only "
                       "those %1 days of sales.")
            .arg(kStoreOrderDays),
        nullptr);
    column->addWidget(windowBanner_);

    staleBanner_ = banner(QStringLiteral("playlist_remove"), kInfo, QString(), &staleText_);
    auto* removeStale = new QPushButton(QStringLiteral("Remove them"), staleBanner_);
    removeStale->setObjectName(QStringLiteral("removeStale"));
    removeStale->setAutoDefault(false);
    connect(removeStale, &QPushButton::clicked, this, &RestockListScreen::removeStale);
    // banner() returns a box with an icon and a text. The two buttons are appended to its row
    // here, as only this banner needs an answer.
    staleBanner_->layout()->addWidget(removeStale);
    auto* keep = new QToolButton(staleBanner_);
    keep->setObjectName(QStringLiteral("keepStale"));
    keep->setIcon(ui::materialIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText), kIconSize));
    keep->setToolTip(QStringLiteral("Keep them"));
    keep->setAutoRaise(true);
    connect(keep, &QToolButton::clicked, this, &RestockListScreen::keepStale);
    staleBanner_->layout()->addWidget(keep);
    column->addWidget(staleBanner_);

    body_ = new QStackedWidget(this);
    empty_ = new QWidget(body_);
    empty_->setObjectName(QStringLiteral("restockListEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    auto* icon = new QLabel(empty_);
    icon->setPixmap(ui::materialIcon(QStringLiteral("playlist_add"), palette().color(QPalette::PlaceholderText), 64)
                        .pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(icon);
    QLabel* nothing = ui::boldPlainLabel(QStringLiteral("Nothing to buy yet"), empty_);
    nothing->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(nothing);
    QLabel* how = ui::plainLabel(QStringLiteral("Tap \"Generate from sales\" to work out what has sold and what is now "
                                                "short — or add items as you sell them from the till, Find Product, "
                                                "Find Stock or while picking an order."),
        empty_);
    how->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(how);
    // A stretch of 1 above and 2 below leaves a third of the spare height on top, so the hint sits
    // somewhat above the middle.
    emptyColumn->addStretch(2);
    body_->addWidget(empty_);
    scroll_ = new QScrollArea(body_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    groups_ = new QWidget(scroll_);
    groupsColumn_ = new QVBoxLayout(groups_);
    groupsColumn_->setContentsMargins(12, 8, 12, 48);
    scroll_->setWidget(groups_);
    body_->addWidget(scroll_);
    column->addWidget(body_, 1);

    // Each of the three sources affects the cards: the lines themselves, the offers for the
    // warnings, and the suppliers for names and order. None is drawn on subscribing, as the
    // redraw() below makes the first draw.
    ui::follow(this, container_, restockListProvider, [this](const QList<RestockItem>&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, restockOffersProvider, [this](const RestockOffers&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, [this](const QList<Supplier>&) { redraw(); }, ui::Now::No);
    // This comes last because redraw() uses the toolbar, each banner and the stack, which must all
    // exist by then.
    redraw();
}

// Creates the controls without their changing texts. The button's caption, the counts and the
// total are filled in by redraw().
QWidget* RestockListScreen::buildToolbar()
{
    auto* bar = new QWidget(this);
    auto* flow = new ui::FlowLayout(bar, 8);
    flow->setContentsMargins(12, 6, 12, 6);
    generate_ = new QPushButton(bar);
    generate_->setObjectName(QStringLiteral("generateFromSales"));
    generate_->setAutoDefault(false);
    // generate() is a coroutine and the click handler cannot wait for it, so it is started
    // detached. It handles its own failures and shows them in the error banner.
    connect(generate_, &QPushButton::clicked, this,
        [this] { platform::startDetached(generate(), QStringLiteral("restock list generate")); });
    flow->addWidget(generate_);
    window_ = new QComboBox(bar);
    window_->setObjectName(QStringLiteral("salesWindow"));
    for (const int days : kWindows)
        window_->addItem(QStringLiteral("Last %1 days").arg(days), days);
    // The day count is stored as item data, so the selection is found by value and does not depend
    // on the position in the list.
    window_->setCurrentIndex(window_->findData(windowDays_));
    // activated is emitted only for a choice by the user. setWindowDays() sets the index itself,
    // and with currentIndexChanged that would call it again.
    connect(window_, &QComboBox::activated, this, [this](int at) {
        const QVariant days = window_->itemData(at);
        setWindowDays(days.isValid() ? days.toInt() : kDefaultWindowDays);
    });
    flow->addWidget(window_);
    count_ = new QLabel(bar);
    count_->setObjectName(QStringLiteral("restockLineCount"));
    count_->setTextFormat(Qt::PlainText);
    flow->addWidget(count_);
    total_ = new QLabel(bar);
    total_->setObjectName(QStringLiteral("restockTotal"));
    total_->setTextFormat(Qt::PlainText);
    QFont semi = total_->font();
    semi.setWeight(QFont::DemiBold);
    total_->setFont(semi);
    flow->addWidget(total_);
    unsupplied_ = new QLabel(bar);
    unsupplied_->setObjectName(QStringLiteral("unsuppliedChip"));
    unsupplied_->setTextFormat(Qt::PlainText);
    unsupplied_->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(kRed.name()));
    flow->addWidget(unsupplied_);
    return bar;
}

// Makes a hidden, tinted box with an icon and a text. When label is given it receives the text
// label, for banners whose words change. The box belongs to the screen and is placed by the
// caller.
QWidget* RestockListScreen::banner(const QString& icon, const QColor& colour, const QString& text, QLabel** label)
{
    auto* box = new QFrame(this);
    // The address makes the name unique among the living boxes, so the style set by tintFrame()
    // applies to this box alone. The name has to come first, as tintFrame() reads it.
    box->setObjectName(QStringLiteral("banner%1").arg(reinterpret_cast<quintptr>(box)));
    tintFrame(box, colour);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 8, 6);
    auto* mark = new QLabel(box);
    mark->setPixmap(ui::materialIcon(icon, colour, kIconSize).pixmap(kIconSize, kIconSize));
    row->addWidget(mark, 0, Qt::AlignTop);
    QLabel* words = ui::plainLabel(text, box);
    row->addWidget(words, 1);
    if (label)
        *label = words;
    box->hide();
    return box;
}

// Takes a number of days and falls back to the default for one that is not on offer: 28 is kept,
// while 30 becomes kDefaultWindowDays. It reads no orders. The new window counts from the next
// generate(), and until then only the banner about the store's limit can change.
void RestockListScreen::setWindowDays(int days)
{
    windowDays_ = std::find(kWindows.begin(), kWindows.end(), days) != kWindows.end() ? days : kDefaultWindowDays;
    window_->setCurrentIndex(window_->findData(windowDays_));
    redraw();
}

// Falls back to the id when the supplier is not in the list, so a group still has a heading while
// the suppliers are not there.
QString RestockListScreen::displayName(const QString& supplierId) const
{
    for (const Supplier& supplier : container_.read(suppliersProvider)) {
        if (supplier.id == supplierId)
            return supplier.name;
    }
    return supplierId;
}

QList<QWidget*> RestockListScreen::groupCards() const
{
    QList<QWidget*> cards;
    for (int i = 0; i < groupsColumn_->count(); ++i) {
        // The stretch at the end of the column is an item without a widget and is passed over.
        if (QWidget* card = groupsColumn_->itemAt(i)->widget())
            cards.append(card);
    }
    return cards;
}

// Finds the row now drawn for a line, or null if there is none. The next redraw deletes the row,
// so the pointer must not be kept across a change.
RestockLineRow* RestockListScreen::row(const QString& lineId) const
{
    for (RestockLineRow* each : groups_->findChildren<RestockLineRow*>()) {
        if (each->lineId() == lineId)
            return each;
    }
    return nullptr;
}

// Brings every changing part in line with the providers and the screen's fields. It works out
// everything afresh, so callers set their fields first and then call it, without saying what
// changed.
void RestockListScreen::redraw()
{
    const QList<RestockItem>& lines = container_.notifier(restockListProvider).state();
    generate_->setEnabled(!busy_);
    generate_->setText(busy_ ? QStringLiteral("Reading sales…") : QStringLiteral("Generate from sales"));
    generate_->setIcon(ui::materialIcon(busy_ ? QStringLiteral("hourglass_top") : QStringLiteral("auto_awesome"),
        palette().color(QPalette::ButtonText), kIconSize));
    window_->setEnabled(!busy_);
    count_->setText(counted(lines.size(), " line", " lines"));
    const qint64 total = restockTotalPence(lines);
    // A total of 0 means there are no lines or none with a price, and it is hidden so that it does
    // not read as a free order.
    total_->setVisible(total > 0);
    total_->setText(QStringLiteral("Total ") + money::total(total));
    const qsizetype unsupplied
        = std::count_if(lines.cbegin(), lines.cend(), [](const RestockItem& line) { return !line.supplierId; });
    unsupplied_->setVisible(unsupplied > 0);
    unsupplied_->setText(QString::number(unsupplied) + QStringLiteral(" need a supplier"));
    errorBox_->setVisible(error_.has_value());
    errorBanner_->setText(error_.value_or(QString()));
    truncatedBanner_->setVisible(truncated_);
    // This depends only on the chosen window, so the notice appears as soon as the window is
    // picked, before any orders are read.
    windowBanner_->setVisible(windowDays_ > kStoreOrderDays);
    staleBanner_->setVisible(!stale_.isEmpty());
    staleText_->setText(counted(stale_.size(), " line", " lines")
        + QStringLiteral(" no longer needed (stock has recovered). Kept so you can check them first."));
    redrawGroups(lines);
}

// Replaces all the cards. The old ones are deleted at once and not later, so this must not run
// from inside an event handler of a row that goes on using itself.
void RestockListScreen::redrawGroups(const QList<RestockItem>& lines)
{
    while (QLayoutItem* item = groupsColumn_->takeAt(0)) {
        // For the closing stretch widget() is null, and deleting null does nothing. The widget and
        // its layout item are separate objects, so both are deleted.
        delete item->widget();
        delete item;
    }
    if (lines.isEmpty()) {
        body_->setCurrentWidget(empty_);
        return;
    }
    body_->setCurrentWidget(scroll_);
    // Counted over the whole list before any card is made, because the two lines of a split order
    // stand in different suppliers' groups and neither card could see the other.
    QHash<QString, int> perVariant;
    QList<QString> order;
    QHash<QString, QList<RestockItem>> bySupplier;
    for (const RestockItem& line : lines) {
        ++perVariant[line.variantId];
        // The empty key stands for lines without a supplier, and the code below treats it as a
        // group of its own.
        const QString key = line.supplierId.value_or(QString());
        if (!bySupplier.contains(key))
            order.append(key);
        bySupplier[key].append(line);
    }
    // The names are looked up and put in lower case once per group, so the comparisons need not
    // search the suppliers each time.
    QHash<QString, QString> names;
    for (const QString& key : order)
        names.insert(key, key.isEmpty() ? QString() : displayName(key).toLower());
    // The group without a supplier comes first and the others follow by name, ignoring case. With
    // groups named "beta", none and "Alpha" the order becomes none, "Alpha", "beta". Groups with
    // equal names keep the order in which they first appeared in the list.
    std::stable_sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
        if (a.isEmpty() != b.isEmpty())
            return a.isEmpty();
        return names.value(a) < names.value(b);
    });
    for (const QString& key : order)
        groupsColumn_->addWidget(groupCard(key, bySupplier.value(key), perVariant));
    // Takes up the spare height, so a few short cards stay at the top and are not stretched.
    groupsColumn_->addStretch(1);
}

// Builds a supplier's card: a header with the count, the total and one button, then a row per
// line. An empty supplierId gives the red variant, whose button leads to the suppliers tab because
// there is nobody to order from.
QWidget* RestockListScreen::groupCard(
    const QString& supplierId, const QList<RestockItem>& lines, const QHash<QString, int>& perVariant)
{
    auto* card = new QFrame(groups_);
    card->setObjectName(supplierId.isEmpty() ? QStringLiteral("unsuppliedGroup") : QStringLiteral("supplierGroup"));
    // The object name is the same for every supplier, so the id is kept as a property to tell the
    // cards apart.
    card->setProperty("supplierId", supplierId);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);
    auto* head = new QFrame(card);
    head->setObjectName(QStringLiteral("groupHeader"));
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(12, 8, 12, 8);
    auto* icon = new QLabel(head);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    if (supplierId.isEmpty()) {
        tintFrame(head, kRed);
        icon->setPixmap(ui::materialIcon(QStringLiteral("link_off"), kRed, kIconSize + 4).pixmap(kIconSize + 4, kIconSize + 4));
        texts->addWidget(ui::boldPlainLabel(QStringLiteral("No supplier chosen — needs attention"), head));
        texts->addWidget(ui::plainLabel(counted(lines.size(), " item", " items") + QStringLiteral(" with nobody to order from"), head));
    } else {
        icon->setPixmap(ui::materialIcon(QStringLiteral("store"), palette().color(QPalette::WindowText), kIconSize + 4)
                            .pixmap(kIconSize + 4, kIconSize + 4));
        texts->addWidget(ui::boldPlainLabel(displayName(supplierId), head));
        QString sub = counted(lines.size(), " line", " lines");
        // As in the toolbar, the total is left out when it is 0, and the heading then gives the
        // count alone.
        if (const qint64 total = restockTotalPence(lines); total > 0)
            sub += QStringLiteral("  ·  ") + money::total(total);
        QLabel* subLine = ui::plainLabel(sub, head);
        subLine->setObjectName(QStringLiteral("groupSummary"));
        texts->addWidget(subLine);
    }
    headRow->addWidget(icon, 0, Qt::AlignTop);
    headRow->addLayout(texts, 1);
    if (supplierId.isEmpty()) {
        auto* map = new QPushButton(ui::materialIcon(QStringLiteral("add_link"), palette().color(QPalette::ButtonText), kIconSize),
            QStringLiteral("Map a supplier"), head);
        map->setObjectName(QStringLiteral("mapSupplier"));
        map->setAutoDefault(false);
        connect(map, &QPushButton::clicked, this,
            [this] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers")); });
        headRow->addWidget(map);
    } else {
        auto* create = new QPushButton(
            ui::materialIcon(QStringLiteral("receipt_long"), palette().color(QPalette::ButtonText), kIconSize),
            QStringLiteral("Create draft order"), head);
        create->setObjectName(QStringLiteral("createDraftOrder"));
        create->setAutoDefault(false);
        // The cards are rebuilt while an order is being saved, so the disabled state is taken from
        // creating_ and not kept in the button.
        create->setEnabled(!creating_.contains(supplierId));
        // The id is captured by value, since the argument is gone by the time the button is
        // clicked.
        connect(create, &QPushButton::clicked, this, [this, supplierId] {
            platform::startDetached(createDraftOrder(supplierId), QStringLiteral("restock list draft order"));
        });
        headRow->addWidget(create);
    }
    column->addWidget(head);

    // The rows know nothing of the providers. They get these functions, each row with its own
    // copy, and report only ids and quantities.
    RestockLineActions actions;
    actions.setQty = [this](const QString& id, qint64 qty) {
        run(container_.notifier(restockListProvider).setQty(id, qty), QStringLiteral("Could not change the quantity: "));
    };
    actions.remove = [this](const QString& id) { container_.notifier(restockListProvider).remove(id); };
    actions.changeSupplier = [this](const QString& id, const QString& supplier) {
        run(container_.notifier(restockListProvider).changeSupplier(id, supplier),
            QStringLiteral("Could not change the supplier: "));
    };
    // Toggling redraws and so deletes the row that was tapped, which is still inside its mouse
    // release handler. Queuing lets that handler finish first. A direct call would leave it
    // running on a deleted object.
    actions.toggle = [this](const QString& id) { QMetaObject::invokeMethod(this, [this, id] { toggle(id); }, Qt::QueuedConnection); };
    const RestockOffers& offers = container_.read(restockOffersProvider);
    for (const RestockItem& line : lines) {
        // A variant without offers gets an empty list here, which makes its row one that cannot be
        // expanded. A count above 1 brings up the duplicate note.
        column->addWidget(new RestockLineRow(line, offers.value(line.variantId), perVariant.value(line.variantId) > 1,
            expanded_.contains(line.id), actions, card));
    }
    return card;
}

// Flips a line between open and closed: remove() returns false when the id was not in the set, and
// then it is put in. Since the set is kept by line id, an open line stays open when its row is
// rebuilt.
void RestockListScreen::toggle(const QString& lineId)
{
    if (!expanded_.remove(lineId))
        expanded_.insert(lineId);
    redraw();
}

// Waits for a change to the list and reports a failure as a message with the given prefix. Success
// needs no step here, because the screen follows the provider and redraws when the list changes.
void RestockListScreen::run(QCoro::Task<> action, const QString& failurePrefix)
{
    const QPointer<RestockListScreen> self(this);
    platform::startDetached(
        [](QCoro::Task<> action, QPointer<RestockListScreen> self, QString prefix) -> QCoro::Task<> {
            try {
                co_await std::move(action);
            } catch (...) {
                // The screen may have been closed during the wait, and then there is nowhere to
                // show the message.
                if (self)
                    ui::showTransientMessage(self, prefix + failureText(std::current_exception()), ui::MessageTone::Error);
            }
        }(std::move(action), self, failurePrefix),
        QStringLiteral("restock list change"));
}

// Reads the orders of the chosen window, tallies what was sold and merges the resulting
// suggestions into the list. Results are gathered in locals and written to the screen only at the
// end, after the check that it still exists.
QCoro::Task<> RestockListScreen::generate()
{
    // The button is disabled while busy, but a direct call must be stopped as well, or two runs
    // would merge at the same time.
    if (busy_)
        co_return;
    busy_ = true;
    error_.reset();
    truncated_ = false;
    redraw();
    const QPointer<RestockListScreen> self(this);
    // After the first wait the screen may be gone, so the code below reaches the container through
    // this reference and not through a member.
    state::ProviderContainer& container = container_;
    std::optional<QString> failure;
    QList<RestockItem> stale;
    bool truncated = false;
    try {
        const std::shared_ptr<ShopifyOrdersApi> orders = container.read(shopifyOrdersApiProvider);
        // Thrown inside the try, so a missing connection ends up in the error banner by the same
        // route as a failed read.
        if (!orders)
            throw Error(QStringLiteral("Exception: Not connected to Shopify"));
        const QDateTime now = container.read(clockProvider)();
        // windowDays_ is read before the first wait, while the screen is certain to exist. The
        // same now also gives the month used below, so both belong to one moment.
        const std::optional<QString> query = restockOrdersQuery(now.addDays(-windowDays_));
        const QList<ShopifyOrder> read = co_await orders->getOrderLines(kMaxOrders, query);
        const SoldTally sold = tallySoldQuantities(read);
        QHash<QString, qint64> thresholds;
        for (const ReorderThreshold& threshold : container.read(reorderThresholdsProvider))
            thresholds.insert(threshold.variantId, threshold.threshold);
        // A catalogue that is not available counts as empty and does not stop the run.
        const Catalogue products = container.read(allProductsCachedProvider).valueOr({});
        const int month = now.date().month();
        // The first argument is true in November and December only.
        const QList<RestockSuggestion> suggestions
            = buildRestockSuggestions(month == 11 || month == 12, products, sold.bySku, sold.byVariantId, thresholds);
        // The merge returns the lines it found no longer needed. They stay on the list and are
        // only offered for removal in the banner.
        stale = co_await container.notifier(restockListProvider).mergeGenerated(suggestions);
        // Reaching the limit is taken as a sign that older orders were left out. A window with
        // exactly kMaxOrders orders therefore shows the notice too.
        truncated = read.size() >= kMaxOrders;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // After a failure the earlier stale_ lines are kept, so their banner remains beside the error.
    // truncated_ was already reset at the start.
    if (failure) {
        self->error_ = failure;
    } else {
        self->stale_ = std::move(stale);
        self->truncated_ = truncated;
    }
    // Both outcomes pass through here, so the button is enabled again after a failure as well.
    self->busy_ = false;
    self->redraw();
}

// Turns one supplier's lines into a stored draft order and then takes them off the list. The id is
// passed by value because the coroutine still needs it after waiting, when the caller's string may
// be gone.
QCoro::Task<> RestockListScreen::createDraftOrder(QString supplierId)
{
    // An order needs a supplier, and a second press during the save would otherwise create the
    // same order twice.
    if (supplierId.isEmpty() || creating_.contains(supplierId))
        co_return;
    QList<SupplierOrderLine> orderLines;
    QStringList ids;
    for (const RestockItem& line : container_.notifier(restockListProvider).state()) {
        if (line.supplierId != supplierId)
            continue;
        // ids takes every line of the group, while the order takes only those with a quantity of
        // at least 1. A group with quantities 3 and 0 makes an order of one line and takes both
        // lines off the list.
        ids.append(line.id);
        if (line.qty >= 1)
            orderLines.append(restockOrderLine(line));
    }
    // With nothing to order the group is left as it is, and no empty order is stored.
    if (orderLines.isEmpty())
        co_return;
    const QPointer<RestockListScreen> self(this);
    state::ProviderContainer& container = container_;
    const SupplierOrder order = SupplierOrder::create(
        orderLines, supplierId, container.read(clockProvider)(), QStringLiteral("Created from the restock list"));
    // Marked before the first wait, so the guard above and the disabled button already hold while
    // the save is running.
    creating_.insert(supplierId);
    redraw();
    // The two failures are kept apart because they leave different states: after the first there
    // is no order and the lines remain, after the second the order exists and its lines are still
    // on the list.
    std::optional<QString> saveFailure;
    std::optional<QString> removeFailure;
    try {
        co_await container.notifier(supplierOrdersProvider).save(order);
    } catch (...) {
        saveFailure = QStringLiteral("Could not create the draft order: ") + failureText(std::current_exception());
    }
    // The lines leave the list only once the order holding them is stored.
    if (!saveFailure) {
        try {
            co_await container.notifier(restockListProvider).removeAll(ids);
        } catch (...) {
            removeFailure = QStringLiteral("The draft order was created, but its lines could not be taken off the "
                                           "list: ")
                + failureText(std::current_exception());
        }
    }
    if (!self)
        co_return;
    // Unmarked on success and on failure alike, so a failed order can be tried again.
    self->creating_.remove(supplierId);
    self->redraw();
    if (saveFailure) {
        ui::showTransientMessage(self, *saveFailure, ui::MessageTone::Error);
        co_return;
    }
    const QString route = QStringLiteral("/suppliers/orders/") + order.id;
    ui::showStayingMessage(self,
        QStringLiteral("Draft order created — ") + counted(orderLines.size(), " line", " lines"), QStringLiteral("View"),
        [&container, route] { container.notifier(tabManagerProvider).openOrFocus(route); });
    // Shown in addition to the success message, since the order does exist and its "View" button
    // is still wanted.
    if (removeFailure)
        ui::showTransientMessage(self, *removeFailure, ui::MessageTone::Error);
}

// Takes the lines named in the banner off the list. The ids are collected before stale_ is
// cleared, and the banner goes at once without waiting for the removal. If that fails, run() shows
// a message.
void RestockListScreen::removeStale()
{
    QStringList ids;
    for (const RestockItem& line : std::as_const(stale_))
        ids.append(line.id);
    stale_.clear();
    redraw();
    run(container_.notifier(restockListProvider).removeAll(ids), QStringLiteral("Could not remove the lines: "));
}

// Only the notice is dismissed. The lines stay on the list, and a later generate() can report them
// again.
void RestockListScreen::keepStale()
{
    stale_.clear();
    redraw();
}

// The text behind the header's help button. Some of it describes behaviour set in this code, so
// the two must change together: the group without a supplier comes first by the sort in
// redrawGroups(), the split order note follows from the count per variant, and createDraftOrder()
// turns away an empty supplier.
QList<HelpSection> restockListHelp()
{
    return {
        {QStringLiteral("What this is for"),
            QStringLiteral("The restock list is what needs BUYING — the shopping list you turn into purchase orders. "
                           "It is not the Restock tab, which moves stock you already own from the warehouse to the "
                           "shop.\n\n"
                           "That difference matters: the Restock tab can only suggest what the warehouse can cover, "
                           "so \"we just sold the last one and there are none in the back\" never appears there. On "
                           "this list, it is the first thing you see.")},
        {QStringLiteral("Where lines come from"),
            QStringLiteral("Four places, all landing on the same list:\n"
                           "• Generate from sales — reads the orders in your chosen window and works out what sold, "
                           "what is now short and what has run out.\n"
                           "• The till and the bar — one tap on a line adds it while you are selling.\n"
                           "• Find Product and Find Stock — add anything you are looking at.\n"
                           "• Orders — add while picking, when you notice the shelf is bare.\n\n"
                           "The list is stored in the cloud, so it is the SAME list on every till and it survives "
                           "closing the app. Two people can add to it at once.")},
        {QStringLiteral("Why an item is on the list"),
            QStringLiteral("Each line carries its reason:\n"
                           "• Sold out — it sold in the window and there is none left anywhere. The urgent one.\n"
                           "• Sold recently — it sold and total stock is now under its reorder level.\n"
                           "• Below min stock — at or under its reorder level, whether or not it sold.\n"
                           "• Added manually / while picking — someone put it there on purpose. Regenerating from "
                           "sales never overwrites these.\n\n"
                           "Stock is counted across ALL locations, because the question is \"how many do we own\", "
                           "not \"how many are on the shop floor\".")},
        {QStringLiteral("Reorder levels — which number is used"),
            QStringLiteral("The level an item is judged against, in order of preference:\n"
                           "1. A reorder threshold set against that exact bottle (Reorder screen).\n"
                           "2. The product's MinStock in Shopify (custom.MinStock) — note this covers every size of "
                           "the product at once.\n"
                           "3. Otherwise the shop fill level (MaxStockShop), or a size-based default.\n\n"
                           "The per-bottle threshold wins because it is the more specific of the two. \"Below min "
                           "stock\" only fires on an explicit level (1 or 2) — using the fallback would put most of "
                           "the catalogue on the list.")},
        {QStringLiteral("Who to order from"),
            QStringLiteral("Each line defaults to the CHEAPEST supplier per bottle, taken from the same "
                           "cross-supplier prices as Find Stock. Expand a line to see every supplier that carries it "
                           "and switch with one tap.\n\n"
                           "If you pick a dearer one the line says how much dearer per bottle and who was cheaper — a "
                           "warning, never a block. Minimum order values, delivery days and one supplier being short "
                           "are all good reasons to pay more, and the app cannot see any of them. Your choice is "
                           "remembered and is never quietly reverted to the cheapest.")},
        {QStringLiteral("Bottles or cases"),
            QStringLiteral("Quantities follow the supplier's case policy:\n"
                           "• Split-case (or \"full or split\") suppliers are ordered in BOTTLES, priced per bottle.\n"
                           "• Full-cases-only suppliers are ordered in CASES, priced per case.\n\n"
                           "The basis is fixed when the line is added, so changing a supplier's case policy later "
                           "cannot silently turn \"6 bottles\" into \"6 cases\".")},
        {QStringLiteral("No supplier mapped"),
            QStringLiteral("Items nobody supplies are pinned to the TOP of the list, not hidden. An item that just "
                           "sold out with no source is exactly what a buyer needs to know about. Use \"Map a "
                           "supplier\" to link it to a catalogue entry, and it will be priced from then on.")},
        {QStringLiteral("Splitting an order across suppliers"),
            QStringLiteral("The same bottle can appear twice, deliberately, under two different suppliers — useful "
                           "for hitting a minimum order or when one supplier is short. When that happens each line "
                           "says the bottle is also on the list from the other supplier, so a genuine split is "
                           "visible and an accidental duplicate is easy to spot.")},
        {QStringLiteral("Creating purchase orders"),
            QStringLiteral("\"Create draft orders\" turns each supplier group into a draft purchase order, and the "
                           "converted lines leave this list. Drafts are not sent — open Purchase Orders to review, "
                           "adjust and send.\n\n"
                           "Unsupplied lines are never converted; there is nobody to send them to.")},
        {QStringLiteral("Regenerating"),
            QStringLiteral("Generating again refreshes the facts — what sold, current stock, the suggested quantity — "
                           "without losing your decisions. A quantity you typed stays put (the suggestion is shown "
                           "beside it), a supplier you chose stays chosen, and hand-added lines are left alone.\n\n"
                           "Lines that are no longer needed are NOT deleted for you. They are listed so you can clear "
                           "them, because a line you have already reviewed disappearing by itself is worse than one "
                           "you can dismiss.")},
    };
}

} // namespace ravelin::restock
