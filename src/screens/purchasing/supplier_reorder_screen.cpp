#include "screens/purchasing/supplier_reorder_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/platform_providers.h"
#include "providers/operation_journal.h"
#include "providers/purchasing/reorder_order_creation.h"
#include "providers/purchasing/supplier_order_email.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/purchasing/help/supplier_reorder_help.h"
#include "screens/purchasing/reorder_line_delegate.h"
#include "screens/purchasing/reorder_list_model.h"
#include "screens/purchasing/row_list_view.h"
#include "services/documents/email_service.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "utils/export_service/document_output.h"
#include "utils/money_text.h"
#include "utils/purchasing/purchasing_documents.h"
#include "widgets/email_address_dialog.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ravelin::purchasing {

namespace {

// The screen's pages, and those of its list.
constexpr int kReorderLoading = 0;
constexpr int kReorderFailed = 1;
constexpr int kReorderContent = 2;
constexpr int kReorderList = 0;
constexpr int kReorderAllAbove = 1;
constexpr int kReorderNoMatch = 2;

constexpr int kMinStockPauseMs = 800;
const QString kNotConnected = QStringLiteral("Shopify is not connected.");

QLabel* centredReorderText(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QFrame* reorderDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QToolButton* reorderIconButton(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::Text), 20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// Saves a product's minimum to the online store and then to the catalogue held here;
// says on the screen, while it is shown, when that failed.
QCoro::Task<> saveMinStock(state::ProviderContainer& container, QPointer<SupplierReorderScreen> screen,
    QPointer<ReorderListModel> model, QString productId, qint64 value)
{
    std::optional<QString> failure;
    try {
        const std::shared_ptr<ShopifyCatalogueApi> api = container.read(shopifyCatalogueApiProvider);
        if (!api)
            throw Error(kNotConnected);
        co_await api->saveMinStockForProduct(productId, value);
        container.notifier(productsProvider).updateMinStockLocally(productId, value);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // A newer edit of the product waits for its own save and keeps its value.
    if (model && model->minEdit(productId) == value)
        model->setMinEdit(productId, std::nullopt, false);
    if (failure && screen)
        ui::showTransientMessage(screen, QStringLiteral("Could not save Min Stock: ") + *failure, ui::MessageTone::Error);
}

} // namespace

SupplierReorderScreen::SupplierReorderScreen(
    state::ProviderContainer& container, std::optional<QString> supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("supplierReorderScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ui::PageHeader(QStringLiteral("Reorder"), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showSupplierReorderHelp(this); });
    column->addWidget(header_);

    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);
    auto* loading = new QWidget(pages_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ui::ProgressRing(32, palette().color(QPalette::Highlight), loading), 0, Qt::AlignCenter);
    pages_->addWidget(loading);
    error_ = centredReorderText(QString(), pages_);
    error_->setObjectName(QStringLiteral("reorderError"));
    pages_->addWidget(error_);

    auto* content = new QWidget(pages_);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(4);
    listPages_ = new QStackedWidget(content);
    model_ = new ReorderListModel(this);
    list_ = rowListView(QStringLiteral("reorderList"), listPages_);
    delegate_ = new ReorderLineDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(model_);
    listPages_->addWidget(list_);
    auto* allAbove = new QWidget(listPages_);
    auto* allAboveLayout = new QVBoxLayout(allAbove);
    allAboveLayout->addStretch();
    auto* check = new QLabel(allAbove);
    check->setPixmap(ui::materialIcon(QStringLiteral("check_circle"), QColor(0x4C, 0xAF, 0x50), 48).pixmap(48, 48));
    allAboveLayout->addWidget(check, 0, Qt::AlignCenter);
    allAbove_ = centredReorderText(QStringLiteral("All products are above their Min Stock levels"), allAbove);
    allAboveLayout->addWidget(allAbove_);
    allAboveLayout->addStretch();
    listPages_->addWidget(allAbove);
    noMatch_ = centredReorderText(QStringLiteral("No products match the current filter"), listPages_);
    listPages_->addWidget(noMatch_);

    if (supplierId_) {
        buildSupplierView(content);
        contentLayout->addWidget(supplierHeader_);
        contentLayout->addWidget(reorderDivider(content));
        auto* controls = new QWidget(content);
        auto* controlsLayout = new QVBoxLayout(controls);
        controlsLayout->setContentsMargins(12, 0, 12, 0);
        controlsLayout->addWidget(search_);
        auto* chipRow = new QHBoxLayout;
        for (const ReorderViewFilter filter : {ReorderViewFilter::all, ReorderViewFilter::orderedOnly,
                 ReorderViewFilter::unorderedOnly, ReorderViewFilter::cheapestHere, ReorderViewFilter::cheaperElsewhere})
            chipRow->addWidget(chips_.value(int(filter)));
        chipRow->addStretch();
        chipRow->addWidget(sort_);
        controlsLayout->addLayout(chipRow);
        contentLayout->addWidget(controls);
        contentLayout->addWidget(reorderDivider(content));
        contentLayout->addWidget(listPages_, 1);
        contentLayout->addWidget(reorderDivider(content));
        contentLayout->addWidget(unfinished_);
        auto* footer = new QWidget(content);
        auto* footerLayout = new QHBoxLayout(footer);
        footerLayout->setContentsMargins(12, 4, 12, 8);
        auto* totals = new QVBoxLayout;
        QLabel* caption = ui::plainLabel(QStringLiteral("Order Total"), footer);
        QPalette grey = caption->palette();
        grey.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
        caption->setPalette(grey);
        totals->addWidget(caption);
        totals->addWidget(total_);
        footerLayout->addLayout(totals);
        footerLayout->addStretch();
        footerLayout->addWidget(reset_);
        footerLayout->addWidget(save_);
        footerLayout->addWidget(export_);
        footerLayout->addWidget(create_);
        contentLayout->addWidget(footer);
    } else {
        contentLayout->addWidget(listPages_, 1);
    }
    pages_->addWidget(content);
    pages_->setCurrentIndex(kReorderLoading);

    connect(delegate_, &ReorderLineDelegate::quantityStepped, this, &SupplierReorderScreen::stepQuantity);
    connect(delegate_, &ReorderLineDelegate::minStockStepped, this, &SupplierReorderScreen::stepMinStock);
    connect(delegate_, &ReorderLineDelegate::groupButtonPressed, this, &SupplierReorderScreen::pressGroupButton);
    connect(delegate_, &ReorderLineDelegate::offersToggled, this, [this](int row) {
        model_->toggleOffers(row);
        emit delegate_->sizeHintChanged(model_->index(row));
    });
    connect(model_, &ReorderListModel::quantitiesChanged, this, &SupplierReorderScreen::refreshFooter);
    connect(model_, &ReorderListModel::repaintRows, this, [this](const QList<int>& rows) {
        for (const int row : rows)
            list_->viewport()->update(list_->visualRect(model_->index(row)));
    });

    const auto changed = [this](const auto&) { scheduleLines(); };
    ui::follow(this, container_, activeSupplierCatalogueProvider, changed, ui::Now::No);
    ui::follow(this, container_, productsProvider, changed, ui::Now::No);
    ui::follow(this, container_, reorderThresholdsProvider, changed, ui::Now::No);
    ui::follow(this, container_, suppliersProvider, changed, ui::Now::No);
    scheduleLines();
    if (supplierId_)
        platform::startDetached(loadDraft(), QStringLiteral("reorder draft load"));
}

SupplierReorderScreen::~SupplierReorderScreen()
{
    // An edit still waiting for its pause is saved now, not lost with the screen.
    for (auto it = minStockTimers_.cbegin(); it != minStockTimers_.cend(); ++it) {
        if (const std::optional<qint64> value = model_->minEdit(it.key()))
            platform::startDetached(saveMinStock(container_, nullptr, nullptr, it.key(), *value),
                QStringLiteral("reorder min stock"));
    }
}

void SupplierReorderScreen::buildSupplierView(QWidget* page)
{
    supplierHeader_ = new QWidget(page);
    auto* headerLayout = new QHBoxLayout(supplierHeader_);
    headerLayout->setContentsMargins(12, 8, 12, 4);
    auto* names = new QVBoxLayout;
    supplierName_ = ui::plainLabel(QString(), supplierHeader_);
    QFont bold = supplierName_->font();
    bold.setBold(true);
    supplierName_->setFont(bold);
    policy_ = ui::plainLabel(QString(), supplierHeader_);
    QPalette grey = policy_->palette();
    grey.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    policy_->setPalette(grey);
    names->addWidget(supplierName_);
    names->addWidget(policy_);
    headerLayout->addLayout(names);
    headerLayout->addStretch();
    moq_ = ui::plainLabel(QString(), supplierHeader_);
    moq_->setObjectName(QStringLiteral("reorderMoq"));
    headerLayout->addWidget(moq_);

    search_ = new QLineEdit(page);
    search_->setObjectName(QStringLiteral("reorderSearch"));
    search_->setPlaceholderText(QStringLiteral("Search products…"));
    search_->setClearButtonEnabled(true);
    search_->addAction(ui::materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 18),
        QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this] { applyView(); });

    const QList<std::pair<ReorderViewFilter, QString>> chips{{ReorderViewFilter::all, QStringLiteral("All")},
        {ReorderViewFilter::orderedOnly, QStringLiteral("Restock > 0")},
        {ReorderViewFilter::unorderedOnly, QStringLiteral("Restock = 0")},
        {ReorderViewFilter::cheapestHere, QStringLiteral("Cheapest here")},
        {ReorderViewFilter::cheaperElsewhere, QStringLiteral("Others cheaper")}};
    for (const auto& [filter, text] : chips) {
        auto* chip = new QPushButton(text, page);
        chip->setCheckable(true);
        chip->setChecked(filter == ReorderViewFilter::all);
        if (filter == ReorderViewFilter::cheapestHere)
            chip->setStyleSheet(QStringLiteral("QPushButton:checked { color: #2E7D32; }"));
        if (filter == ReorderViewFilter::cheaperElsewhere)
            chip->setStyleSheet(QStringLiteral("QPushButton:checked { color: #C62828; }"));
        connect(chip, &QPushButton::clicked, this,
            [this, filter = filter] { setFilter(filter_ == filter ? ReorderViewFilter::all : filter); });
        chips_.insert(int(filter), chip);
    }
    sort_ = reorderIconButton(QStringLiteral("sort"), QStringLiteral("Below-min first (tap for A–Z)"), page);
    connect(sort_, &QToolButton::clicked, this, [this] {
        alphabetical_ = !alphabetical_;
        sort_->setIcon(ui::materialIcon(alphabetical_ ? QStringLiteral("sort_by_alpha") : QStringLiteral("sort"),
            palette().color(QPalette::Text), 20));
        sort_->setToolTip(alphabetical_ ? QStringLiteral("A–Z (tap for below-min first)")
                                        : QStringLiteral("Below-min first (tap for A–Z)"));
        scheduleLines();
    });

    total_ = ui::plainLabel(money::pounds(0), page);
    total_->setObjectName(QStringLiteral("reorderTotal"));
    QFont totalFont = total_->font();
    totalFont.setBold(true);
    total_->setFont(totalFont);
    reset_ = reorderIconButton(QStringLiteral("refresh"), QStringLiteral("Reset quantities to suggested"), page);
    connect(reset_, &QToolButton::clicked, this, [this] { model_->setQuantities({}); });
    save_ = reorderIconButton(QStringLiteral("save"), QStringLiteral("Save draft"), page);
    connect(save_, &QToolButton::clicked, this, &SupplierReorderScreen::startSaveDraft);
    export_ = reorderIconButton(QStringLiteral("download"), QStringLiteral("Export"), page);
    export_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(export_);
    menu->addAction(QStringLiteral("Email to supplier"), this, [this] { startExport(QStringLiteral("email")); });
    menu->addAction(QStringLiteral("Export PDF"), this, [this] { startExport(QStringLiteral("pdf")); });
    menu->addAction(QStringLiteral("Export Excel"), this, [this] { startExport(QStringLiteral("excel")); });
    export_->setMenu(menu);
    create_ = new QPushButton(ui::materialIcon(QStringLiteral("shopping_cart"), Qt::white, 18),
        QStringLiteral("Create Order"), page);
    create_->setObjectName(QStringLiteral("reorderCreate"));
    connect(create_, &QPushButton::clicked, this, &SupplierReorderScreen::startCreateOrder);

    unfinished_ = new QWidget(page);
    unfinished_->setObjectName(QStringLiteral("unfinishedReorder"));
    auto* unfinishedLayout = new QHBoxLayout(unfinished_);
    unfinishedLayout->setContentsMargins(12, 4, 12, 4);
    unfinishedText_ = ui::plainLabel(QString(), unfinished_);
    unfinishedText_->setWordWrap(true);
    QPalette red = unfinishedText_->palette();
    red.setColor(QPalette::WindowText, QColor(0xC6, 0x28, 0x28));
    unfinishedText_->setPalette(red);
    unfinishedLayout->addWidget(unfinishedText_, 1);
    finish_ = new QPushButton(QStringLiteral("Finish Order"), unfinished_);
    finish_->setObjectName(QStringLiteral("finishReorder"));
    connect(finish_, &QPushButton::clicked, this, &SupplierReorderScreen::startCreateOrder);
    unfinishedLayout->addWidget(finish_);
    giveUp_ = new QPushButton(QStringLiteral("Give Up"), unfinished_);
    giveUp_->setObjectName(QStringLiteral("giveUpReorder"));
    connect(giveUp_, &QPushButton::clicked, this, &SupplierReorderScreen::startGiveUp);
    unfinishedLayout->addWidget(giveUp_);
    unfinished_->hide();
    connect(container_.read(operationJournalProvider).get(), &OperationJournal::changed, this,
        &SupplierReorderScreen::refreshFooter);
}

void SupplierReorderScreen::scheduleLines()
{
    // A sync changes several sources together: the lines are worked out once for them.
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        showBody();
    });
}

void SupplierReorderScreen::showBody()
{
    const state::AsyncValue<Catalogue> products = container_.read(productsProvider);
    if (products.hasError() && !products.hasValue()) {
        error_->setText(QStringLiteral("Error loading products: ") + products.error());
        pages_->setCurrentIndex(kReorderFailed);
        return;
    }
    if (!products.hasValue()) {
        pages_->setCurrentIndex(kReorderLoading);
        return;
    }
    platform::startDetached(buildLines(), QStringLiteral("reorder lines"));
}

QCoro::Task<> SupplierReorderScreen::buildLines()
{
    const int generation = ++generation_;
    const QPointer<SupplierReorderScreen> self(this);
    // Tens of thousands of catalogue rows and shop variants are gone through off the
    // window's thread; the values handed over are shared, never changed.
    const QList<SupplierProduct> rows = container_.read(activeSupplierCatalogueProvider);
    const Catalogue shop = container_.read(productsProvider).valueOr({});
    const QList<Supplier> suppliers = container_.read(suppliersProvider);
    const QList<ReorderThreshold> thresholds = container_.read(reorderThresholdsProvider);
    if (!supplierId_) {
        QList<ReorderGroup> groups = co_await QtConcurrent::run(reorderGroups, rows, shop, suppliers, thresholds);
        if (!self || generation != generation_)
            co_return;
        const bool any = !groups.isEmpty();
        model_->setGroups(std::move(groups));
        listPages_->setCurrentIndex(any ? kReorderList : kReorderAllAbove);
    } else {
        SupplierReorderLines lines = co_await QtConcurrent::run(
            supplierReorderLines, *supplierId_, rows, shop, suppliers, thresholds, alphabetical_);
        if (!self || generation != generation_)
            co_return;
        const std::optional<Supplier> supplier = lines.supplier;
        header_->setTitle(supplier ? QStringLiteral("Reorder — ") + supplier->name : QStringLiteral("Reorder"));
        supplierHeader_->setVisible(supplier.has_value());
        if (supplier) {
            supplierName_->setText(supplier->name);
            policy_->setText(supplier->casePolicy ? casePolicyLabel(*supplier->casePolicy) : QString());
            policy_->setVisible(supplier->casePolicy.has_value());
            moq_->setText(supplier->moq ? QStringLiteral("MOQ: ") + QString::number(*supplier->moq) + QStringLiteral(" cases")
                                        : QString());
            moq_->setVisible(supplier->moq.has_value());
        }
        model_->setLines(std::move(lines));
        listPages_->setCurrentIndex(model_->rowCount() > 0 ? kReorderList : kReorderNoMatch);
        refreshFooter();
    }
    pages_->setCurrentIndex(kReorderContent);
    shown_ = true;
    emit linesShown();
}

void SupplierReorderScreen::refreshFooter()
{
    if (!supplierId_)
        return;
    total_->setText(money::pounds(reorderTotalPence(model_->lines(), model_->quantities())));
    const std::optional<OperationEntry> open = reorder_order_creation::unfinished(container_, *supplierId_);
    create_->setEnabled(!creating_ && !open && hasAnyQty(model_->lines(), model_->quantities()));
    create_->setText(creating_ ? QStringLiteral("…") : QStringLiteral("Create Order"));
    save_->setEnabled(!saving_);
    unfinished_->setVisible(open.has_value());
    if (open) {
        unfinishedText_->setText(QStringLiteral("Creating the order did not finish on this device")
            + (open->problem ? QStringLiteral(": ") + *open->problem : QString())
            + QStringLiteral(". Finishing makes no second order."));
    }
    finish_->setEnabled(!creating_);
    giveUp_->setEnabled(!creating_);
}

void SupplierReorderScreen::setFilter(ReorderViewFilter filter)
{
    filter_ = filter;
    for (auto it = chips_.cbegin(); it != chips_.cend(); ++it)
        it.value()->setChecked(it.key() == int(filter));
    applyView();
}

void SupplierReorderScreen::applyView()
{
    if (!supplierId_)
        return;
    model_->setView(search_->text(), filter_);
    listPages_->setCurrentIndex(model_->rowCount() > 0 ? kReorderList : kReorderNoMatch);
}

void SupplierReorderScreen::stepQuantity(int listRow, qint64 quantity)
{
    const QString key = model_->keyAt(listRow);
    if (key.isEmpty() || quantity < 0)
        return;
    model_->setQuantity(key, quantity);
    if (!supplierId_) {
        // A changed quantity makes the group's order another one.
        const int group = model_->groupOfKey(key);
        if (ReorderGroupState state = model_->groupState(group); state.orderId) {
            state.orderId.reset();
            model_->setGroupState(group, state);
        }
    } else if (filter_ == ReorderViewFilter::orderedOnly || filter_ == ReorderViewFilter::unorderedOnly) {
        applyView();
    }
}

void SupplierReorderScreen::stepMinStock(int listRow, qint64 minimum)
{
    const ReorderLine* line = model_->lineAt(listRow);
    if (!line || minimum < 0)
        return;
    const QString productId = line->product->id;
    model_->setMinEdit(productId, minimum, false);
    QTimer*& timer = minStockTimers_[productId];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kMinStockPauseMs);
        connect(timer, &QTimer::timeout, this, [this, productId] { saveMinStockNow(productId); });
    }
    timer->start();
}

void SupplierReorderScreen::saveMinStockNow(const QString& productId)
{
    if (QTimer* timer = minStockTimers_.take(productId))
        timer->deleteLater();
    const std::optional<qint64> value = model_->minEdit(productId);
    if (!value)
        return;
    model_->setMinEdit(productId, value, true);
    platform::startDetached(saveMinStock(container_, this, model_, productId, *value), QStringLiteral("reorder min stock"));
}

void SupplierReorderScreen::pressGroupButton(int listRow)
{
    const ReorderGroup* group = model_->groupAt(listRow);
    if (!group)
        return;
    const int index = model_->entryAt(listRow).group;
    const ReorderGroupState state = model_->groupState(index);
    if (state.orderId) {
        container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/orders/") + *state.orderId);
        return;
    }
    if (state.saving || groupOrderLines(*group, model_->quantities()).isEmpty())
        return;
    platform::startDetached(createGroupOrder(index), QStringLiteral("reorder group order"));
}

QCoro::Task<> SupplierReorderScreen::createGroupOrder(int group)
{
    const QPointer<SupplierReorderScreen> self(this);
    state::ProviderContainer& container = container_;
    const ReorderGroup shown = model_->groups()[group];
    const QString supplierId = shown.supplierId;
    const QList<SupplierOrderLine> lines = groupOrderLines(shown, model_->quantities());
    const std::optional<SupplierOrder> unsaved = model_->groupState(group).unsaved;
    const SupplierOrder order = unsaved && unsaved->lines == lines
        ? *unsaved
        : SupplierOrder::create(lines, supplierId, container.read(clockProvider)());
    model_->setGroupState(group, {true, std::nullopt, std::nullopt});
    std::optional<QString> failure;
    try {
        co_await container.notifier(supplierOrdersProvider).save(order);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // The groups may have been worked out again meanwhile: the state follows the supplier.
    int now = -1;
    for (int g = 0; g < self->model_->groups().size(); ++g) {
        if (self->model_->groups()[g].supplierId == supplierId)
            now = g;
    }
    if (failure)
        self->model_->setGroupState(now, {false, std::nullopt, order});
    else
        self->model_->setGroupState(now, {false, order.id, std::nullopt});
    if (failure) {
        ui::showTransientMessage(self, QStringLiteral("Could not create the draft order: ") + *failure, ui::MessageTone::Error);
        co_return;
    }
    const QString route = QStringLiteral("/suppliers/orders/") + order.id;
    ui::showStayingMessage(self, QStringLiteral("Draft order created for ") + shown.supplierName, QStringLiteral("View"),
        [&container, route] { container.notifier(tabManagerProvider).openOrFocus(route); });
}

QCoro::Task<> SupplierReorderScreen::loadDraft()
{
    const QPointer<SupplierReorderScreen> self(this);
    const QHash<QString, qint64> draft = co_await container_.notifier(reorderThresholdsProvider).loadDraft(*supplierId_);
    if (!self || draft.isEmpty())
        co_return;
    ReorderQuantities quantities = self->model_->quantities();
    for (auto it = draft.cbegin(); it != draft.cend(); ++it)
        quantities.insert(it.key(), it.value());
    self->model_->setQuantities(std::move(quantities));
    self->applyView();
    ui::showTransientMessage(self, QStringLiteral("Draft order restored"));
}

void SupplierReorderScreen::startSaveDraft()
{
    if (!supplierId_ || saving_)
        return;
    saving_ = true;
    refreshFooter();
    platform::startDetached(saveDraft(), QStringLiteral("reorder draft save"));
}

QCoro::Task<> SupplierReorderScreen::saveDraft()
{
    const QPointer<SupplierReorderScreen> self(this);
    std::optional<QString> failure;
    try {
        co_await container_.notifier(reorderThresholdsProvider).saveDraft(*supplierId_, model_->quantities());
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    self->saving_ = false;
    self->refreshFooter();
    if (failure)
        ui::showTransientMessage(self, QStringLiteral("Could not save the draft: ") + *failure, ui::MessageTone::Error);
    else
        ui::showTransientMessage(self, QStringLiteral("Draft saved"));
}

void SupplierReorderScreen::startCreateOrder()
{
    if (!supplierId_ || creating_)
        return;
    // An unfinished order of the supplier is finished as it was frozen.
    const bool open = reorder_order_creation::unfinished(container_, *supplierId_).has_value();
    if (!open && !hasAnyQty(model_->lines(), model_->quantities()))
        return;
    creating_ = true;
    refreshFooter();
    platform::startDetached(createSupplierOrder(), QStringLiteral("reorder supplier order"));
}

void SupplierReorderScreen::startGiveUp()
{
    if (!supplierId_ || creating_)
        return;
    platform::startDetached(
        [](QPointer<SupplierReorderScreen> self, state::ProviderContainer& container, QString supplierId) -> QCoro::Task<> {
            const QString why = QStringLiteral("Given up on the reorder screen");
            std::optional<QString> failure;
            try {
                co_await reorder_order_creation::giveUp(container, supplierId, why);
            } catch (...) {
                failure = errorMessage(std::current_exception());
            }
            if (!self)
                co_return;
            self->refreshFooter();
            if (failure)
                ui::showTransientMessage(self, QStringLiteral("Could not give up the order: ") + *failure, ui::MessageTone::Error);
        }(QPointer(this), container_, *supplierId_),
        QStringLiteral("reorder give up"));
}

QCoro::Task<> SupplierReorderScreen::createSupplierOrder()
{
    const QPointer<SupplierReorderScreen> self(this);
    state::ProviderContainer& container = container_;
    const QString supplierId = *supplierId_;
    const SupplierReorderLines& lines = model_->lines();
    const QString supplierName = lines.supplier ? lines.supplier->name : supplierId;
    const bool open = reorder_order_creation::unfinished(container, supplierId).has_value();
    const QList<SupplierOrderLine> orderLines = supplierOrderLines(lines, model_->quantities());
    std::optional<QString> failure;
    std::optional<SupplierOrder> made;
    if (open || !orderLines.isEmpty()) {
        // Named before the wait: g++ 12 destroys a temporary of a co_await twice.
        const SupplierOrder pressed = SupplierOrder::create(orderLines, supplierId, container.read(clockProvider)());
        try {
            made = co_await reorder_order_creation::create(container, pressed, supplierName);
        } catch (...) {
            failure = errorMessage(std::current_exception());
        }
    }
    if (!self)
        co_return;
    self->creating_ = false;
    if (made)
        self->model_->setQuantities({});
    self->refreshFooter();
    if (failure) {
        ui::showTransientMessage(self, QStringLiteral("Could not create the draft order: ") + *failure, ui::MessageTone::Error);
        co_return;
    }
    if (!made)
        co_return;
    const QString route = QStringLiteral("/suppliers/orders/") + made->id;
    ui::showStayingMessage(self, QStringLiteral("Draft order created for ") + supplierName, QStringLiteral("View"),
        [&container, route] { container.notifier(tabManagerProvider).openOrFocus(route); });
}

void SupplierReorderScreen::startExport(const QString& kind)
{
    if (!supplierId_)
        return;
    platform::startDetached(doExport(kind), QStringLiteral("reorder export"));
}

QCoro::Task<> SupplierReorderScreen::doExport(QString kind)
{
    const QPointer<SupplierReorderScreen> self(this);
    const QList<ReorderRow> rows = reorderExportRows(model_->lines(), model_->quantities());
    if (rows.isEmpty())
        co_return;
    const QDateTime date = container_.read(clockProvider)();
    const std::optional<Supplier> supplier = model_->lines().supplier;
    if (kind == QLatin1String("email")) {
        if (!supplier) {
            ui::showTransientMessage(this, QStringLiteral("Pick a supplier before emailing an order."));
            co_return;
        }
        emailToSupplier(date, rows, *supplier);
        co_return;
    }
    const std::shared_ptr<platform::DesktopLauncher> launcher = container_.read(desktopLauncherProvider);
    std::optional<QString> failure;
    try {
        const bool pdf = kind == QLatin1String("pdf");
        const QByteArray bytes = pdf ? co_await buildReorderPdf(date, rows, supplier) : buildReorderExcel(date, rows, supplier);
        co_await DocumentOutput(launcher).saveAndOpenPdf(
            bytes, reorderFileName(supplier, pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx")));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (failure && self)
        ui::showTransientMessage(self, QStringLiteral("Export failed: ") + *failure, ui::MessageTone::Error);
}

void SupplierReorderScreen::emailToSupplier(QDateTime date, QList<ReorderRow> rows, Supplier supplier)
{
    if (const std::optional<QString> address = supplierOrderAddress(supplier)) {
        sendEmail(std::move(date), std::move(rows), std::move(supplier), *address);
        return;
    }
    auto* ask = new ui::EmailAddressDialog(QString(), this,
        {QStringLiteral("Email the order to ") + supplier.name,
            QStringLiteral("No order email is saved for this supplier. Enter one to send this order (add it to the supplier "
                           "record to save it for next time)."),
            [](const QString& typed) -> std::optional<QString> {
                if (EmailService::addressProblem({typed}))
                    return QStringLiteral("Enter one e-mail address.");
                return std::nullopt;
            }});
    ask->setObjectName(QStringLiteral("reorderEmailDialog"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    connect(ask, &QDialog::accepted, this, [this, ask, date, rows, supplier] {
        const QString address = ask->address();
        if (!address.isEmpty())
            sendEmail(date, rows, supplier, address);
    });
    ask->open();
}

void SupplierReorderScreen::sendEmail(QDateTime date, QList<ReorderRow> rows, Supplier supplier, QString address)
{
    platform::startDetached(
        [](QPointer<SupplierReorderScreen> self, state::ProviderContainer& container, QDateTime date, QList<ReorderRow> rows,
            Supplier supplier, QString address) -> QCoro::Task<> {
            std::optional<QString> failure;
            try {
                const QByteArray pdf = co_await buildReorderPdf(date, rows, supplier);
                QCoro::Task<> queueing = queueSupplierOrderEmail(container, SupplierOrderEmail{reorderEmailId(rows, date.date(), supplier.id),
                    pdf, purchaseOrderAttachmentName(supplier.name), address, rows, supplier.id});
                co_await std::move(queueing);
            } catch (...) {
                failure = errorMessage(std::current_exception());
            }
            if (!self)
                co_return;
            if (!failure) {
                ui::showTransientMessage(self, QStringLiteral("Order emailed to ") + address);
                co_return;
            }
            QWidget* message = ui::showStayingMessage(self, QStringLiteral("Could not email the order: ") + *failure,
                QStringLiteral("Export PDF"), [self] {
                    if (self)
                        self->startExport(QStringLiteral("pdf"));
                });
            message->setStyleSheet(QStringLiteral("background-color: #FB8C00;"));
            QTimer::singleShot(8000, message, [message] { message->deleteLater(); });
        }(this, container_, std::move(date), std::move(rows), std::move(supplier), std::move(address)),
        QStringLiteral("reorder e-mail"));
}

} // namespace ravelin::purchasing
