/*
 * Shows one variant's stock at each location and writes a corrected figure back. load() fills
 * locations_, buildRows() makes one set of widgets per location, and showState() works out what is
 * visible from loading_, error_, locations_, editing_ and saving_, so code that changes those
 * fields calls it afterwards. rows_ and locations_ share one order, since showState() and edit()
 * pair them by index. load() and save() are coroutines that the sheet may not outlive, so they
 * check a QPointer after each wait before they touch a member.
 */
#include "screens/sales_monitor/product_stock_sheet.h"

#include "platform/detached_task.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "services/online_store/shopify_inventory_api.h"
#include "state/provider_container.h"
#include "utils/sales/shown_error.h"
#include "utils/stock_figure.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/transient_message.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::sales {

QString ProductStockSheet::badgeText(qint64 quantity) { return quantity < 0 ? QStringLiteral("?") : QString::number(quantity); }

// The tests run from the lowest figure up, so the last one needs only its upper bound: -1 and 0
// have returned by then, and it sees just 1 and 2. In another order 0 would come out orange.
QColor ProductStockSheet::badgeColour(qint64 quantity)
{
    if (quantity < 0)
        return QColor(0x9E, 0x9E, 0x9E);
    if (quantity == 0)
        return QColor(0xD3, 0x2F, 0x2F);
    if (quantity <= 2)
        return QColor(0xF5, 0x7C, 0x00);
    return QColor(0x2E, 0x7D, 0x32);
}

ProductStockSheet::ProductStockSheet(
    state::ProviderContainer& container, OnSaved onSaved, QString title, QString variantId, QWidget* parent)
    : QDialog(parent), container_(container), onSaved_(std::move(onSaved)), variantId_(std::move(variantId))
{
    setObjectName(QStringLiteral("productStockSheet"));
    setWindowTitle(QStringLiteral("Stock Levels"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    auto* handle = new QFrame(this);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(ui::boldPlainLabel(QStringLiteral("Stock Levels"), this));
    QLabel* subtitle = ui::plainLabel(title, this);
    subtitle->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    QFont small = subtitle->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    subtitle->setFont(small);
    column->addWidget(subtitle);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // The spinner has to be added first, because showState() picks it as page 0; the other two
    // pages are picked by their pointers.
    body_ = new QStackedWidget(this);
    auto* spinner = new QWidget(body_);
    auto* spinning = new QVBoxLayout(spinner);
    spinning->addWidget(new ui::ProgressRing(28, palette().color(QPalette::Highlight), spinner), 0, Qt::AlignCenter);
    body_->addWidget(spinner);
    status_ = ui::plainLabel(QString(), body_);
    body_->addWidget(status_);
    rowsArea_ = new QWidget(body_);
    rowsLayout_ = new QVBoxLayout(rowsArea_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(rowsArea_);
    column->addWidget(body_);
    resize(480, 320);
    // loading_ starts out true, so this shows the spinner. The constructor reads nothing itself:
    // whoever makes the sheet has to start load().
    showState();
}

// The pointer leads into rows_, so it holds only until buildRows() next changes that list. An
// unknown location gives null, which the four lookups below pass on.
const ProductStockSheet::Row* ProductStockSheet::row(const QString& locationId) const
{
    for (const Row& r : rows_) {
        if (r.locationId == locationId)
            return &r;
    }
    return nullptr;
}

QLabel* ProductStockSheet::badge(const QString& locationId) const
{
    const Row* r = row(locationId);
    return r ? r->badge : nullptr;
}

QLineEdit* ProductStockSheet::box(const QString& locationId) const
{
    const Row* r = row(locationId);
    return r ? r->box : nullptr;
}

QPushButton* ProductStockSheet::editButton(const QString& locationId) const
{
    const Row* r = row(locationId);
    return r ? r->edit : nullptr;
}

QPushButton* ProductStockSheet::saveButton(const QString& locationId) const
{
    const Row* r = row(locationId);
    return r ? r->save : nullptr;
}

// Goes by the page on show and not by the label's text, so it is empty under the spinner too.
QString ProductStockSheet::statusText() const { return body_->currentWidget() == status_ ? status_->text() : QString(); }

QCoro::Task<> ProductStockSheet::load()
{
    // The sheet can be closed and deleted while the request is under way; the pointer turns null
    // then, and the coroutine ends without touching it.
    QPointer self(this);
    const std::shared_ptr<ShopifyInventoryApi> inventory = container_.read(shopifyInventoryApiProvider);
    if (!inventory) {
        loading_ = false;
        error_ = QStringLiteral("Shopify not connected");
        showState();
        co_return;
    }
    try {
        const VariantLocationStock stock = co_await inventory->getVariantLocationStock(variantId_);
        if (!self)
            co_return;
        inventoryItemId_ = stock.inventoryItemId;
        locations_ = stock.locations;
    } catch (...) {
        // A failed request can also come back after the sheet has gone, so the check is needed
        // here as well before error_ is set.
        if (!self)
            co_return;
        error_ = shownError(std::current_exception());
    }
    // Reached after success and failure alike. A failed first read leaves locations_ empty, so
    // buildRows() makes no rows and showState() shows the error.
    loading_ = false;
    buildRows();
    showState();
}

void ProductStockSheet::buildRows()
{
    // The widgets of a row are all children of one line widget, so deleting the badge's parent
    // takes them together. It has to come before the clear, which drops the pointers that lead
    // there.
    for (Row& r : rows_)
        delete r.badge->parentWidget();
    rows_.clear();
    for (const LocationQuantity& location : locations_) {
        auto* line = new QWidget(rowsArea_);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->addWidget(ui::plainLabel(location.locationName, line), 1);
        Row r;
        r.locationId = location.locationId;
        r.badge = new QLabel(line);
        r.badge->setAlignment(Qt::AlignCenter);
        r.badge->setMinimumWidth(36);
        layout->addWidget(r.badge);
        r.edit = new QPushButton(QStringLiteral("Edit"), line);
        r.edit->setFlat(true);
        // The lambda takes its own copy of the id, since the loop's reference means nothing by the
        // time the button is clicked.
        const QString id = location.locationId;
        connect(r.edit, &QPushButton::clicked, this, [this, id] { edit(id); });
        layout->addWidget(r.edit);
        r.box = new QLineEdit(line);
        r.box->setMaximumWidth(90);
        // The hint only suits on-screen keyboards and does not restrict what can be typed, so
        // save() still has to parse the text.
        r.box->setInputMethodHints(Qt::ImhDigitsOnly);
        connect(r.box, &QLineEdit::returnPressed, this,
            [this] { platform::startDetached(save(), QStringLiteral("product stock sheet")); });
        layout->addWidget(r.box);
        r.ring = new ui::ProgressRing(16, palette().color(QPalette::Highlight), line);
        layout->addWidget(r.ring);
        r.save = new QPushButton(QStringLiteral("Save"), line);
        r.save->setFlat(true);
        connect(r.save, &QPushButton::clicked, this,
            [this] { platform::startDetached(save(), QStringLiteral("product stock sheet")); });
        layout->addWidget(r.save);
        r.cancel = new QToolButton(line);
        r.cancel->setText(QStringLiteral("\u00d7"));
        r.cancel->setToolTip(QStringLiteral("Cancel"));
        r.cancel->setAutoRaise(true);
        connect(r.cancel, &QToolButton::clicked, this, &ProductStockSheet::cancelEdit);
        layout->addWidget(r.cancel);
        rowsLayout_->addWidget(line);
        rows_.append(r);
    }
}

// The states rank in this order: loading, then an error, then an empty list, then the rows. Each
// earlier one returns, so an error hides any rows.
void ProductStockSheet::showState()
{
    if (loading_) {
        body_->setCurrentIndex(0);
        return;
    }
    if (error_) {
        status_->setText(*error_);
        status_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
        body_->setCurrentWidget(status_);
        return;
    }
    if (locations_.isEmpty()) {
        status_->setText(QStringLiteral("No inventory locations found."));
        status_->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
        body_->setCurrentWidget(status_);
        return;
    }
    body_->setCurrentWidget(rowsArea_);
    for (int i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        const qint64 quantity = locations_.value(i).quantity;
        // While nothing is being edited the optional is empty and equals no id, so every row shows
        // its badge and Edit button. At most one location can be in edit at a time.
        const bool editing = editing_ == r.locationId;
        r.badge->setText(badgeText(quantity));
        r.badge->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: 600; border-radius: 8px; "
                                              "padding: 2px 8px;")
                                   .arg(badgeColour(quantity).name()));
        r.badge->setVisible(!editing);
        r.edit->setVisible(!editing);
        r.box->setVisible(editing);
        // The ring and the Save button share one place: the ring shows while the write is under
        // way, the button otherwise.
        r.ring->setVisible(editing && saving_);
        r.save->setVisible(editing && !saving_);
        r.cancel->setVisible(editing);
    }
}

// Runs over indexes because the same index finds the row's widgets in rows_. An id that is not in
// the list changes nothing.
void ProductStockSheet::edit(const QString& locationId)
{
    for (int i = 0; i < locations_.size(); ++i) {
        if (locations_[i].locationId != locationId)
            continue;
        editing_ = locationId;
        // The box is hidden until this call shows it, and a hidden field cannot take the keyboard
        // focus, so it has to come before setFocus().
        showState();
        QLineEdit* field = rows_[i].box;
        field->setText(QString::number(locations_[i].quantity));
        field->setFocus();
        field->selectAll();
        return;
    }
}

void ProductStockSheet::cancelEdit()
{
    // The typed text stays in the hidden box but is never used: edit() fills the box again from
    // locations_.
    editing_.reset();
    showState();
}

QCoro::Task<> ProductStockSheet::save()
{
    // Return in the box and the Save button both lead here, so a second press during a write ends
    // at this check and sends nothing.
    if (!editing_ || saving_)
        co_return;
    // A copy, because editing_ can change during the wait and the id is needed afterwards to
    // update the list and tell the caller.
    const QString locationId = *editing_;
    const Row* r = row(locationId);
    if (!r)
        co_return;
    // Text that gives no figure sends nothing and leaves the row in edit, with the text as typed.
    const std::optional<qint64> figure = parseStockFigure(r->box->text());
    if (!figure)
        co_return;
    const std::shared_ptr<ShopifyInventoryApi> inventory = container_.read(shopifyInventoryApiProvider);
    if (!inventory)
        co_return;
    QPointer self(this);
    // Set after the last of the refusals above, so none of them leaves the sheet marked as saving,
    // and before the wait, so the check at the top already holds.
    saving_ = true;
    showState();
    QList<StockLevelToSet> levels;
    levels.append({inventoryItemId_, locationId, *figure, std::nullopt});
    try {
        co_await inventory->setInventoryLevels(std::move(levels));
    } catch (...) {
        if (!self)
            co_return;
        // editing_ is kept, so the box stays open with the typed figure and the user can try
        // again.
        saving_ = false;
        showState();
        ui::showTransientMessage(
            this, shownError(std::current_exception()), ui::MessageTone::Error);
        co_return;
    }
    // A sheet closed meanwhile tells nobody; the store keeps the figure.
    if (!self || !self->isVisible())
        co_return;
    // The list takes the written figure without asking the store again: 5 corrected to 2 turns the
    // badge from a green "5" to an orange "2".
    for (LocationQuantity& location : locations_) {
        if (location.locationId == locationId)
            location.quantity = *figure;
    }
    editing_.reset();
    saving_ = false;
    showState();
    // Called last, so a callback that looks at the sheet finds the edit closed, saving over and
    // the new figure in locations().
    if (onSaved_)
        onSaved_(locationId, *figure);
}

ProductStockSheet* showProductStockSheet(state::ProviderContainer& container, QWidget* context,
    ProductStockSheet::OnSaved onSaved, const QString& title, const QString& variantId)
{
    auto* sheet = new ProductStockSheet(container, std::move(onSaved), title, variantId, context);
    // The sheet deletes itself on closing, so the returned pointer is good only while it is open;
    // a caller that keeps it longer needs a QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    platform::startDetached(sheet->load(), QStringLiteral("product stock sheet"));
    return sheet;
}

} // namespace ravelin::sales
