/*
 * Builds a purchase order for one supplier line by line and saves it as draft or sent. lines_
 * holds the order and tiles_ its widgets, index for index; adding, removing, editing and changing
 * supplier keep them paired and call refresh(), which derives the total, the page and the enabled
 * controls. The dialogs and the save are coroutines started detached, so after a wait they check
 * that the screen still exists and, before changing the order, that no save has begun. saving_
 * shuts the screen during a save, stored_ after it succeeded.
 */
#include "screens/purchasing/new_purchase_order_screen.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/supplier_orders_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/purchasing/catalogue_picker_sheet.h"
#include "screens/purchasing/help/purchase_orders_help.h"
#include "screens/purchasing/order_line_dialogs.h"
#include "screens/purchasing/order_line_tile.h"
#include "screens/purchasing/paste_map_sheet.h"
#include "utils/money_text.h"
#include "widgets/await_dialog.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::purchasing {

namespace {

// These match the order in which the constructor adds the pages to pages_.
constexpr int kNoSupplierPage = 0;
constexpr int kOrderPage = 1;
constexpr int kNotesLines = 2;

QLabel* greyCentredText(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    label->setPalette(grey);
    return label;
}

QString linesCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

} // namespace

NewPurchaseOrderScreen::NewPurchaseOrderScreen(
    state::ProviderContainer& container, std::optional<QString> supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(std::move(supplierId))
{
    setObjectName(QStringLiteral("newPurchaseOrderScreen"));
    // An empty id counts as no supplier, so the rest of the class can test supplierId_ alone.
    if (supplierId_ && supplierId_->isEmpty())
        supplierId_.reset();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    header_ = new ui::PageHeader(QStringLiteral("New Purchase Order"), ui::PageHeader::Back::None, this);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showPurchaseOrdersHelp(this); });
    column->addWidget(header_);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 8, 12, 8);
    auto* supplierRow = new QHBoxLayout;
    supplierRow->addWidget(ui::plainLabel(QStringLiteral("Supplier"), body));
    supplierBox_ = new QComboBox(body);
    supplierBox_->setObjectName(QStringLiteral("poSupplier"));
    supplierBox_->setPlaceholderText(QStringLiteral("Choose a supplier…"));
    supplierBox_->setMinimumContentsLength(24);
    // Emitted for the user's choice, not for the index fillSuppliers() sets, so filling the box
    // cannot ask to change the supplier.
    connect(supplierBox_, &QComboBox::activated, this, [this](int index) {
        const QString id = supplierBox_->itemData(index).toString();
        chooseSupplier(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    supplierRow->addWidget(supplierBox_, 1);
    bodyLayout->addLayout(supplierRow);

    pages_ = new QStackedWidget(body);
    choose_ = greyCentredText(QStringLiteral("Choose a supplier to start the order."), pages_);
    choose_->setObjectName(QStringLiteral("chooseSupplierText"));
    pages_->addWidget(choose_);

    auto* order = new QWidget(pages_);
    auto* orderLayout = new QVBoxLayout(order);
    orderLayout->setContentsMargins(0, 0, 0, 0);
    auto* adds = new QHBoxLayout;
    pick_ = new QPushButton(QStringLiteral("Pick from catalogue"), order);
    pick_->setObjectName(QStringLiteral("pickFromCatalogue"));
    paste_ = new QPushButton(QStringLiteral("Paste order"), order);
    paste_->setObjectName(QStringLiteral("pasteOrder"));
    addLine_ = new QPushButton(QStringLiteral("Add line"), order);
    addLine_->setObjectName(QStringLiteral("addOrderLine"));
    for (QPushButton* button : {pick_, paste_, addLine_}) {
        button->setAutoDefault(false);
        adds->addWidget(button);
    }
    adds->addStretch(1);
    // Starting detached lets the click return while the dialog is open. The coroutine works on
    // this screen's members, so it has to guard itself against the screen being closed meanwhile.
    connect(pick_, &QPushButton::clicked, this,
        [this] { platform::startDetached(pickFromCatalogue(), QStringLiteral("new order pick")); });
    connect(paste_, &QPushButton::clicked, this,
        [this] { platform::startDetached(pasteOrder(), QStringLiteral("new order paste")); });
    connect(addLine_, &QPushButton::clicked, this,
        [this] { platform::startDetached(addFreeTextLine(), QStringLiteral("new order line")); });
    orderLayout->addLayout(adds);

    auto* scroll = new QScrollArea(order);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* tiles = new QWidget(scroll);
    tileColumn_ = new QVBoxLayout(tiles);
    tileColumn_->setContentsMargins(0, 0, 0, 0);
    tileColumn_->setSpacing(0);
    noLines_ = greyCentredText(QStringLiteral("No lines yet — pick, paste, or add items you ordered."), tiles);
    noLines_->setObjectName(QStringLiteral("noOrderLines"));
    tileColumn_->addWidget(noLines_);
    // Must stay the last item: appendLines() inserts at count() - 1. With the label and this
    // stretch the count is 2, so the first tile lands at 1, between them.
    tileColumn_->addStretch(1);
    scroll->setWidget(tiles);
    orderLayout->addWidget(scroll, 1);

    orderLayout->addWidget(ui::plainLabel(QStringLiteral("Order reference / notes (optional)"), order));
    notes_ = new QPlainTextEdit(order);
    notes_->setObjectName(QStringLiteral("orderNotes"));
    notes_->setPlaceholderText(QStringLiteral("Supplier's order no., expected delivery, etc."));
    // Room for two lines of text plus 12 pixels: a line spacing of 16 gives a height of 44.
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * kNotesLines + 12);
    orderLayout->addWidget(notes_);

    auto* footer = new QHBoxLayout;
    total_ = ui::boldPlainLabel(QString(), order);
    total_->setObjectName(QStringLiteral("newOrderTotal"));
    footer->addWidget(total_, 1);
    draft_ = new QPushButton(QStringLiteral("Save as Draft"), order);
    draft_->setObjectName(QStringLiteral("saveAsDraft"));
    draft_->setAutoDefault(false);
    connect(draft_, &QPushButton::clicked, this,
        [this] { platform::startDetached(save(false), QStringLiteral("new order save")); });
    footer->addWidget(draft_);
    sent_ = new QPushButton(QStringLiteral("Save as Sent"), order);
    sent_->setObjectName(QStringLiteral("saveAsSent"));
    sent_->setAutoDefault(false);
    sent_->setStyleSheet(QStringLiteral("QPushButton { background: palette(highlight); color: palette(highlighted-text); "
                                        "padding: 4px 12px; border-radius: 4px; } QPushButton:disabled { "
                                        "background: palette(mid); }"));
    connect(sent_, &QPushButton::clicked, this,
        [this] { platform::startDetached(save(true), QStringLiteral("new order save")); });
    footer->addWidget(sent_);
    orderLayout->addLayout(footer);
    pages_->addWidget(order);
    bodyLayout->addWidget(pages_, 1);
    column->addWidget(body, 1);

    ui::follow(this, container_, suppliersProvider, [this](const QList<Supplier>&) { fillSuppliers(); });
    ui::follow(this, container_, productsProvider, [this](const auto&) { refreshStock(); });
    // Skips the first call: following the products has just run refreshStock(), which covers both.
    ui::follow(this, container_, reorderThresholdsProvider, [this](const auto&) { refreshStock(); }, ui::Now::No);
    refresh();
    // Waits for the event loop, so the warm-up starts after construction; it is dropped if the
    // screen goes first. A supplier picked later is warmed up by setSupplier().
    if (supplierId_)
        QTimer::singleShot(0, this, [this] { warmUp(); });
}

// Also false while the supplier is not in the list, for example before it has loaded.
bool NewPurchaseOrderScreen::orderByBottle() const
{
    if (!supplierId_)
        return false;
    for (const Supplier& supplier : container_.read(suppliersProvider)) {
        if (supplier.id == *supplierId_)
            return supplier.orderByBottle();
    }
    return false;
}

void NewPurchaseOrderScreen::fillSuppliers()
{
    // A copy, as it is sorted in place. Names that differ only in case keep the provider's order.
    QList<Supplier> suppliers = container_.read(suppliersProvider);
    std::stable_sort(suppliers.begin(), suppliers.end(),
        [](const Supplier& a, const Supplier& b) { return a.name.toLower() < b.name.toLower(); });
    const QSignalBlocker quiet(supplierBox_);
    supplierBox_->clear();
    for (const Supplier& supplier : std::as_const(suppliers))
        supplierBox_->addItem(supplier.name, supplier.id);
    const int at = supplierId_ ? supplierBox_->findData(*supplierId_) : -1;
    // A chosen supplier the list does not hold yet (while it loads) is named by nothing.
    supplierBox_->setPlaceholderText(
        supplierId_ && at < 0 ? QStringLiteral("Loading supplier…") : QStringLiteral("Choose a supplier…"));
    supplierBox_->setCurrentIndex(at);
}

// Choosing the current supplier again changes nothing, so it must not reach setSupplier(), which
// empties the order.
void NewPurchaseOrderScreen::chooseSupplier(std::optional<QString> supplierId)
{
    if (saving_ || stored_ || supplierId == supplierId_)
        return;
    platform::startDetached(changeSupplier(std::move(supplierId)), QStringLiteral("new order supplier"));
}

// The id is taken by value, so it lives in the coroutine while the question is open. An order
// without lines changes supplier unasked.
QCoro::Task<> NewPurchaseOrderScreen::changeSupplier(std::optional<QString> supplierId)
{
    const QPointer<NewPurchaseOrderScreen> self(this);
    if (!lines_.isEmpty()) {
        // One slip of the drop-down would lose a typed order: lines go only when asked.
        auto* ask = new QMessageBox(QMessageBox::Question, QStringLiteral("Change supplier?"),
            QStringLiteral("Discard ") + linesCountText(lines_.size()) + QStringLiteral("?"),
            QMessageBox::Discard | QMessageBox::Cancel, this);
        ask->setObjectName(QStringLiteral("discardLinesQuestion"));
        ask->setTextFormat(Qt::PlainText);
        ask->setDefaultButton(QMessageBox::Cancel);
        const int answer = co_await ui::awaitDialog(ask);
        if (!self)
            co_return;
        // Anything but Discard, or a save begun meanwhile, keeps the order. The box already shows
        // the new name, so fillSuppliers() sets it back to supplierId_.
        if (answer != QMessageBox::Discard || self->saving_ || self->stored_) {
            self->fillSuppliers();
            co_return;
        }
    }
    self->setSupplier(std::move(supplierId));
}

// supplierId_ is set first because fillSuppliers(), refresh() and warmUp() all read it. lines_ and
// tiles_ are emptied together to stay paired.
void NewPurchaseOrderScreen::setSupplier(std::optional<QString> supplierId)
{
    supplierId_ = std::move(supplierId);
    lines_.clear();
    // A failed order belonged to the old supplier; its id must not pass to an order for the new
    // one.
    unsaved_.reset();
    for (OrderLineTile* tile : std::as_const(tiles_))
        tile->deleteLater();
    tiles_.clear();
    fillSuppliers();
    refresh();
    warmUp();
}

void NewPurchaseOrderScreen::warmUp()
{
    if (!supplierId_)
        return;
    platform::startDetached(
        container_.notifier(supplierCatalogueProvider).warmUpForSupplier(*supplierId_), QStringLiteral("new order warm-up"));
}

QList<SupplierProduct> NewPurchaseOrderScreen::catalogue() const
{
    QList<SupplierProduct> rows;
    if (!supplierId_)
        return rows;
    // The rows are filtered here, so that the sheets offer this supplier's products only.
    for (const SupplierProduct& row : container_.read(activeSupplierCatalogueProvider)) {
        if (row.supplierId == *supplierId_)
            rows.append(row);
    }
    return rows;
}

LineStock NewPurchaseOrderScreen::stockOf(const SupplierOrderLine& line) const
{
    return lineStockFor(line.shopifyVariantId, stockIndex_, container_.read(reorderThresholdsProvider));
}

QCoro::Task<> NewPurchaseOrderScreen::pickFromCatalogue()
{
    if (!supplierId_ || saving_ || stored_)
        co_return;
    const QPointer<NewPurchaseOrderScreen> self(this);
    auto* sheet = new CataloguePickerSheet(catalogue(), this);
    std::optional<SupplierProduct> chosen;
    // The choice is copied into the coroutine as the dialog finishes, so nothing after the wait
    // touches the sheet.
    connect(sheet, &QDialog::finished, sheet, [sheet, &chosen] { chosen = sheet->chosen(); });
    co_await ui::awaitDialog(sheet);
    if (!self || !chosen)
        co_return;
    const QString name = chosen->supplierName;
    const std::optional<int> quantity = co_await askQuantity(self.data(), name);
    // The quantity dialog was another wait, so the state is checked again. No quantity, or one of
    // 0 or less, adds nothing.
    if (!self || !quantity || *quantity <= 0 || self->saving_ || self->stored_)
        co_return;
    self->appendLines({catalogueOrderLine(*chosen, self->orderByBottle(), *quantity)});
}

QCoro::Task<> NewPurchaseOrderScreen::pasteOrder()
{
    if (!supplierId_ || saving_ || stored_)
        co_return;
    const QPointer<NewPurchaseOrderScreen> self(this);
    state::ProviderContainer& container = container_;
    // Kept from before the dialog, to tell afterwards whether the lines still belong to the
    // supplier on screen.
    const QString supplierId = *supplierId_;
    auto* sheet = new PasteMapSheet(supplierId, catalogue(), orderByBottle(),
        container.notifier(parsingTemplatesProvider).forSupplierPurchaseOrder(supplierId), this);
    std::optional<PasteMapResult> result;
    connect(sheet, &QDialog::finished, sheet, [sheet, &result] { result = sheet->result(); });
    co_await ui::awaitDialog(sheet);
    if (!self || !result)
        co_return;
    // Saved ahead of the next check, so the parsing template is kept even when the lines can no
    // longer be added.
    container.notifier(parsingTemplatesProvider).save(result->parsingTemplate);
    // The lines were read against the first supplier's catalogue and would be wrong in another
    // supplier's order.
    if (self->saving_ || self->stored_ || self->supplierId_ != supplierId)
        co_return;
    QList<SupplierOrderLine> lines;
    lines.reserve(result->read.lines.size());
    for (const PastedPoLine& pasted : std::as_const(result->read.lines))
        lines.append(pasted.line);
    self->appendLines(lines);
    ui::showTransientMessage(self, pastedOrderReport(result->read));
}

QCoro::Task<> NewPurchaseOrderScreen::addFreeTextLine()
{
    if (!supplierId_ || saving_ || stored_)
        co_return;
    const QPointer<NewPurchaseOrderScreen> self(this);
    // No line to edit means a new one is asked for; editLine() passes the present line to the same
    // dialog.
    const std::optional<SupplierOrderLine> none;
    const bool byBottle = orderByBottle();
    const std::optional<SupplierOrderLine> line = co_await askOrderLine(this, none, byBottle);
    if (!self || !line || self->saving_ || self->stored_)
        co_return;
    self->appendLines({*line});
}

QCoro::Task<> NewPurchaseOrderScreen::editLine(int index)
{
    // The index comes from indexOf(), which gives -1 for a tile no longer listed; that is refused
    // here.
    if (index < 0 || index >= lines_.size() || saving_ || stored_)
        co_return;
    const QPointer<NewPurchaseOrderScreen> self(this);
    const QPointer<OrderLineTile> tile = tiles_.at(index);
    const std::optional<SupplierOrderLine> editing = lines_.at(index);
    const bool byBottle = orderByBottle();
    const std::optional<SupplierOrderLine> line = co_await askOrderLine(this, editing, byBottle);
    if (!self || !line || !tile || self->saving_ || self->stored_)
        co_return;
    // Lines above it may have gone meanwhile: the edit follows its tile.
    const qsizetype now = self->tiles_.indexOf(tile.data());
    // removeLine() unlists a tile at once but deletes it later, so the tile may still exist and
    // have no line.
    if (now < 0)
        co_return;
    self->lines_[now] = *line;
    tile->setLine(*line, self->stockOf(*line));
    self->refresh();
}

void NewPurchaseOrderScreen::removeLine(int index)
{
    if (index < 0 || index >= lines_.size() || saving_ || stored_)
        return;
    lines_.removeAt(index);
    OrderLineTile* tile = tiles_.takeAt(index);
    tile->hide();
    // The call may come from the tile's own signal, so the tile is deleted only after that has
    // returned; hidden, it is gone from view already.
    tile->deleteLater();
    refresh();
}

void NewPurchaseOrderScreen::appendLines(const QList<SupplierOrderLine>& lines)
{
    QWidget* host = tileColumn_->parentWidget();
    for (const SupplierOrderLine& line : lines) {
        auto* tile = new OrderLineTile(line, stockOf(line), host);
        // The index is looked up at each press, not captured, because removing a line shifts those
        // after it.
        connect(tile, &OrderLineTile::editPressed, this, [this](OrderLineTile* pressed) {
            platform::startDetached(editLine(int(tiles_.indexOf(pressed))), QStringLiteral("new order edit"));
        });
        connect(tile, &OrderLineTile::removePressed, this,
            [this](OrderLineTile* pressed) { removeLine(int(tiles_.indexOf(pressed))); });
        // After the tiles there are, before the stretch.
        tileColumn_->insertWidget(tileColumn_->count() - 1, tile);
        tiles_.append(tile);
        lines_.append(line);
    }
    refresh();
}

// Rebuilds the index and gives each tile the stock of the line at the same position. Products that
// have no value yet count as an empty list.
void NewPurchaseOrderScreen::refreshStock()
{
    stockIndex_ = variantStockIndex(container_.read(productsProvider).valueOr({}));
    for (qsizetype i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setStock(stockOf(lines_.at(i)));
}

// Derives the page, the total and the enabled controls from supplierId_, lines_, saving_ and
// stored_, so a change of these must be followed by a call.
void NewPurchaseOrderScreen::refresh()
{
    pages_->setCurrentIndex(supplierId_ ? kOrderPage : kNoSupplierPage);
    noLines_->setVisible(lines_.isEmpty());
    total_->setText(QStringLiteral("Total: ") + money::pounds(orderTotalPence(lines_)));
    // Nothing here clears stored_ again, so a saved order stays shut for good.
    const bool open = !saving_ && !stored_;
    supplierBox_->setEnabled(open);
    notes_->setReadOnly(!open);
    notes_->setEnabled(open);
    for (QPushButton* add : {pick_, paste_, addLine_})
        add->setEnabled(open);
    for (OrderLineTile* tile : std::as_const(tiles_))
        tile->setEnabled(open);
    draft_->setEnabled(open && !lines_.isEmpty());
    sent_->setEnabled(open && !lines_.isEmpty());
}

// Stores the lines and, on success, opens the order in its own tab. On failure the lines stay and
// the screen opens for another try.
QCoro::Task<> NewPurchaseOrderScreen::save(bool sent)
{
    if (!supplierId_ || lines_.isEmpty() || saving_ || stored_)
        co_return;
    // Set before the first wait, so a second click finds it and returns; two saves cannot run at
    // once.
    saving_ = true;
    refresh();
    const QPointer<NewPurchaseOrderScreen> self(this);
    state::ProviderContainer& container = container_;
    const QDateTime now = container.read(clockProvider)();
    const QString notes = notes_->toPlainText().trimmed();
    SupplierOrder order = SupplierOrder::create(
        lines_, *supplierId_, now, notes.isEmpty() ? std::nullopt : std::optional<QString>(notes));
    // A retry must be the same order, not a second one. If the try at 10:00 failed as order A, the
    // one at 10:05 takes back A's id and creation time, while lines, notes and status are the
    // present ones.
    if (unsaved_) {
        order.id = unsaved_->id;
        order.createdAt = unsaved_->createdAt;
    }
    if (sent) {
        order.status = SupplierOrderStatus::sent;
        order.sentAt = now;
    }
    // The error is only noted in the handler, so that the check for a closed screen comes before
    // either outcome touches a widget.
    std::optional<QString> failure;
    try {
        co_await container.notifier(supplierOrdersProvider).save(order);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    self->saving_ = false;
    if (failure) {
        self->unsaved_ = order;
        self->refresh();
        ui::showTransientMessage(self, QStringLiteral("Could not save the order: ") + *failure, ui::MessageTone::Error);
        co_return;
    }
    // Set before refresh(), which would otherwise open the controls again now that saving_ is
    // false.
    self->stored_ = true;
    self->unsaved_.reset();
    self->refresh();
    emit self->saved(order.id);
    // Uses the local container and order, not self, so it does not depend on the screen surviving
    // the slots of saved().
    container.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/suppliers/orders/") + order.id);
}

} // namespace ravelin::purchasing
