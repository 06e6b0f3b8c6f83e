/*
 * Shows stock value, units and an ABC split over a searchable, sortable product list, with a
 * button that loads sales velocity. The constructor builds each page once and follows one
 * provider; redraw() then switches pages and, when there is a value, passes the figures to
 * showAnalytics(). Search and sort go straight to the list model without touching the provider.
 * Velocity has its own state in the header, apart from the body, so its loading or failure leaves
 * the product list on show.
 */
#include "screens/finance/stock/finance_inventory_analytics_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "screens/finance/stock/help/finance_inventory_help.h"
#include "screens/finance/stock/inventory_bars.h"
#include "screens/finance/stock/inventory_figures.h"
#include "screens/finance/stock/inventory_product_list.h"
#include "screens/finance/stock/inventory_product_sheet.h"
#include "utils/money_text.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::finance_stock {

namespace {

// These values are indexes into the stacked widgets. QStackedWidget appends a page whose index is
// past its end, so the pages must be inserted in the order listed here, or setCurrentIndex() shows
// the wrong one.
enum ActionPage { ActionLoading, ActionNone, ActionLoaded, ActionButton };
enum BodyPage { BodyLoading, BodyFailed, BodyContent };
enum ListPage { ListRows, ListEmpty };

QString wholePercent(double share) { return QString::number(std::llround(share * 100)); }

// Takes a label that may have no parent yet: setParent() hands it to the new page, which then owns
// it. The stretches above and below keep it in the middle.
QWidget* centredInventoryText(QLabel* label, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    label->setParent(page);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addStretch(1);
    column->addWidget(label);
    column->addStretch(1);
    return page;
}

} // namespace

FinanceInventoryAnalyticsScreen::FinanceInventoryAnalyticsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("financeInventoryAnalyticsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Inventory Analytics"), ui::PageHeader::Back::None, this);
    header->helpButton()->setToolTip(QStringLiteral("Help"));
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showFinanceInventoryHelp(this); });

    action_ = new QStackedWidget(header);
    action_->insertWidget(ActionLoading, new ui::ProgressRing(20, palette().color(QPalette::Highlight), action_));
    action_->insertWidget(ActionNone, new QWidget(action_));
    auto* loaded = new QLabel(action_);
    loaded->setObjectName(QStringLiteral("velocityLoaded"));
    loaded->setPixmap(ui::materialPixmap(QStringLiteral("check_circle"), 22, kRetailColour));
    loaded->setToolTip(QStringLiteral("Velocity loaded from Shopify"));
    action_->insertWidget(ActionLoaded, loaded);
    loadVelocity_ = new QPushButton(ui::materialIcon(QStringLiteral("speed"), palette().color(QPalette::ButtonText)),
        QStringLiteral("Load Velocity"), action_);
    loadVelocity_->setFlat(true);
    connect(loadVelocity_, &QPushButton::clicked, this,
        [this] {
            // Started without waiting for the result; progress and failure are read from the
            // view's velocityLoading and velocityError in redraw().
            platform::startDetached(container_.notifier(inventoryAnalyticsProvider).loadVelocity(), QStringLiteral("inventory velocity"));
        });
    action_->insertWidget(ActionButton, loadVelocity_);
    header->addBarWidget(action_);
    layout->addWidget(header);

    velocityError_ = ui::plainLabel(QString(), this);
    velocityError_->setObjectName(QStringLiteral("velocityError"));
    velocityError_->setWordWrap(true);
    velocityError_->setContentsMargins(12, 4, 12, 4);
    velocityError_->setStyleSheet(QStringLiteral("color: #C62828;"));
    velocityError_->hide();
    layout->addWidget(velocityError_);

    body_ = new QStackedWidget(this);
    auto* spinner = new QProgressBar(body_);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(200);
    auto* loadingPage = new QWidget(body_);
    (new QVBoxLayout(loadingPage))->addWidget(spinner, 0, Qt::AlignCenter);
    body_->insertWidget(BodyLoading, loadingPage);
    error_ = ui::plainLabel(QString(), nullptr);
    body_->insertWidget(BodyFailed, centredInventoryText(error_, body_));

    auto* content = new QWidget(body_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 8);
    summary_ = new QWidget(content);
    summary_->setObjectName(QStringLiteral("inventorySummary"));
    column->addWidget(summary_);

    abcStrip_ = new QWidget(content);
    abcStrip_->setObjectName(QStringLiteral("abcStrip"));
    auto* abcColumn = new QVBoxLayout(abcStrip_);
    abcColumn->setContentsMargins(0, 4, 0, 4);
    abcColumn->addWidget(ui::boldPlainLabel(QStringLiteral("ABC Analysis"), abcStrip_));
    abcBar_ = new AbcBar(abcStrip_);
    abcColumn->addWidget(abcBar_);
    auto* tiles = new QHBoxLayout;
    const std::array<std::pair<const char*, const char*>, 3> tierNames{
        {{"A", "High value"}, {"B", "Medium value"}, {"C", "Low value"}}};
    for (size_t i = 0; i < tierNames.size(); ++i) {
        auto* tile = new QWidget(abcStrip_);
        auto* tileColumn = new QVBoxLayout(tile);
        auto* top = new QHBoxLayout;
        QLabel* letter = ui::boldPlainLabel(QString::fromLatin1(tierNames[i].first), tile);
        letter->setAlignment(Qt::AlignCenter);
        letter->setFixedSize(22, 22);
        letter->setStyleSheet(
            QStringLiteral("background: %1; color: white; border-radius: 4px;").arg(abcTierColours()[i].name()));
        top->addWidget(letter);
        QLabel* name = ui::plainLabel(QString::fromLatin1(tierNames[i].second), tile);
        name->setStyleSheet(QStringLiteral("color: %1;").arg(abcTierColours()[i].name()));
        top->addWidget(name, 1);
        tileColumn->addLayout(top);
        for (int line = 0; line < 2; ++line) {
            QLabel* text = mutedLabel(QString(), tile);
            text->setObjectName(QStringLiteral("abcLine%1%2").arg(QChar(u'A' + int(i))).arg(line + 1));
            // Lines are appended tile by tile, A1, A2, B1, B2, C1, C2, so tier i has its lines at
            // i * 2 and i * 2 + 1. showAnalytics() counts on this.
            abcLines_.append(text);
            tileColumn->addWidget(text);
        }
        tiles->addWidget(tile);
    }
    abcColumn->addLayout(tiles);
    column->addWidget(abcStrip_);

    auto* toolbar = new QHBoxLayout;
    search_ = new QLineEdit(content);
    search_->setPlaceholderText(QStringLiteral("Search products\u2026"));
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText)),
        QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    toolbar->addWidget(search_, 1);
    sort_ = new QComboBox(content);
    sort_->addItem(QStringLiteral("By Value"), int(InventorySort::value));
    sort_->addItem(QStringLiteral("By Velocity"), int(InventorySort::velocity));
    sort_->addItem(QStringLiteral("By Stock"), int(InventorySort::stock));
    sort_->addItem(QStringLiteral("By Name"), int(InventorySort::name));
    toolbar->addWidget(sort_);
    column->addLayout(toolbar);

    listPages_ = new QStackedWidget(content);
    model_ = new InventoryProductModel(this);
    list_ = new QListView(listPages_);
    list_->setObjectName(QStringLiteral("inventoryProducts"));
    list_->setModel(model_);
    // QListView takes ownership of neither model nor delegate, so each is given a QObject parent
    // to delete it.
    list_->setItemDelegate(new InventoryProductDelegate(model_, list_));
    // Lets the view measure one row and use it for all, so the delegate must give the same size
    // for each row.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openProduct(index.row()); });
    listPages_->insertWidget(ListRows, list_);
    QLabel* none = ui::plainLabel(QStringLiteral("No products match"), nullptr);
    none->setObjectName(QStringLiteral("noProductsMatch"));
    listPages_->insertWidget(ListEmpty, centredInventoryText(none, listPages_));
    column->addWidget(listPages_, 1);
    body_->insertWidget(BodyContent, content);
    layout->addWidget(body_, 1);

    // A search can empty the list or fill it again, so the page is chosen anew after each change
    // of text.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setSearch(text);
        showEmptyOrList();
    });
    // Connected after the items were added: adding the first one selects it and emits this signal,
    // which would otherwise reach the model. Until another entry is picked, the model keeps the
    // order it started with.
    connect(sort_, &QComboBox::currentIndexChanged, this, [this](int index) {
        model_->setSort(InventorySort(sort_->itemData(index).toInt()));
    });

    ui::follow(this, container_, inventoryAnalyticsProvider, [this](const auto&) { redraw(); });
}

void FinanceInventoryAnalyticsScreen::redraw()
{
    const state::AsyncValue<InventoryAnalyticsView>& value = container_.read(inventoryAnalyticsProvider);
    const InventoryAnalyticsView* view = value.valueOrNull();
    // The order decides what wins: a running load of either kind hides the rest, an error leaves
    // the space blank, and the button is offered only when velocity is neither loaded nor on its
    // way.
    if (value.isLoading() || (view && view->velocityLoading))
        action_->setCurrentIndex(ActionLoading);
    else if (value.hasError())
        action_->setCurrentIndex(ActionNone);
    else if (view && view->analytics.velocityLoaded)
        action_->setCurrentIndex(ActionLoaded);
    else
        action_->setCurrentIndex(ActionButton);
    velocityError_->setVisible(view && view->velocityError);
    velocityError_->setText(view && view->velocityError ? *view->velocityError : QString());

    // A load with no value shows the spinner; next comes an error; last, a load that still holds
    // an old value shows the spinner too. The early returns leave shown_ and the content page as
    // they were.
    if (value.isLoading() && !view) {
        body_->setCurrentIndex(BodyLoading);
        return;
    }
    if (value.hasError()) {
        error_->setText(QStringLiteral("Error: ") + value.error());
        body_->setCurrentIndex(BodyFailed);
        return;
    }
    if (value.isLoading()) {
        body_->setCurrentIndex(BodyLoading);
        return;
    }
    // Neither loading nor failed is taken to mean that a value is there, so view is used without a
    // test.
    showAnalytics(*view);
    body_->setCurrentIndex(BodyContent);
}

void FinanceInventoryAnalyticsScreen::showAnalytics(const InventoryAnalyticsView& view)
{
    const InventoryAnalyticsState& analytics = view.analytics;
    // The view also changes when only velocityLoading or velocityError does; equal figures then
    // skip the rebuild. When the body comes back from the spinner with the same figures, the page
    // still holds them.
    if (shown_ && *shown_ == analytics)
        return;
    shown_ = analytics;

    // Deleting a layout leaves its widgets alive, so the tiles are deleted separately. The old
    // layout must go before the new one is made, since a widget accepts no second one. Only direct
    // children are listed: deleting a tile deletes its own children, and a recursive list would
    // delete those twice. On the first run layout() is null and there are no children, so both do
    // nothing.
    delete summary_->layout();
    qDeleteAll(summary_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    auto* row = new QHBoxLayout(summary_);
    row->setContentsMargins(0, 0, 0, 0);
    const bool hasCost = analytics.hasCostData();
    row->addWidget(figureTile(QString::number(analytics.products.size()), QStringLiteral("Products"), {}, summary_));
    row->addWidget(figureTile(QString::number(analytics.totalUnits()), QStringLiteral("Units"), {}, summary_));
    row->addWidget(figureTile(money::wholeTotal(analytics.totalRetailPence()), QStringLiteral("Retail Value"), kRetailColour, summary_));
    row->addWidget(figureTile(money::wholeTotal(analytics.totalCostPence()),
        hasCost ? QStringLiteral("Cost Value") : QStringLiteral("Est. Cost"), kCostColour, summary_,
        hasCost ? QString() : QStringLiteral("(est.)")));

    abcStrip_->setVisible(!analytics.products.isEmpty());
    const AbcSummary abc = analytics.abcSummary();
    abcBar_->setSummary(abc);
    const std::array<const AbcTierSummary*, 3> tiers{&abc.a, &abc.b, &abc.c};
    for (size_t i = 0; i < tiers.size(); ++i) {
        // For tier B, i is 1 and entries 2 and 3 are set: 12 products with a value share of 0.15
        // read "12 products · 15% of value".
        abcLines_[int(i) * 2]->setText(QString::number(tiers[i]->count) + QStringLiteral(" products \u00b7 ")
            + wholePercent(tiers[i]->valueShare) + QStringLiteral("% of value"));
        abcLines_[int(i) * 2 + 1]->setText(wholePercent(tiers[i]->productShare) + QStringLiteral("% of catalogue"));
    }
    model_->setAnalytics(analytics);
    showEmptyOrList();
}

void FinanceInventoryAnalyticsScreen::showEmptyOrList()
{
    // Goes by the model's rows, so a stock with no products at all shows the same words as a
    // search without a match.
    listPages_->setCurrentIndex(model_->rowCount() == 0 ? ListEmpty : ListRows);
}

void FinanceInventoryAnalyticsScreen::openProduct(int row)
{
    // A row outside the model, such as the -1 of an invalid index, opens nothing.
    if (row < 0 || row >= model_->rowCount())
        return;
    // The sheet outlives this call, so it lives on the heap and deletes itself on closing; this
    // screen, as its parent, deletes it if the screen goes first.
    auto* sheet = new InventoryProductSheet(model_->productAt(row), model_->velocityLoaded(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

} // namespace ravelin::finance_stock
