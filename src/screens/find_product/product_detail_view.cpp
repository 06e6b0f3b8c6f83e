/*
 * Draws one product as a scrolling column of cards and lets staff with the right permissions edit
 * its prices, stock and reorder levels. A change of permissions, customer requests, locations or
 * the whole catalogue ends in rebuild, which looks the product up again and makes the widgets anew
 * instead of patching them. An edit asks in a dialog, tests that the view still exists and passes
 * a write to runSave, which reports how it went. The typed value is not put on the page by the
 * edit itself; the page follows the catalogue.
 */
#include "screens/find_product/product_detail_view.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/lookup/product_detail_edits.h"
#include "providers/online_store/products_provider.h"
#include "providers/purchasing/customer_requests_providers.h"
#include "screens/find_product/product_edit_dialogs.h"
#include "screens/find_product/remote_picture.h"
#include "screens/purchasing/customer_requests/add_request_sheet.h"
#include "state/provider_container.h"
#include "utils/lookup/product_detail_figures.h"
#include "utils/pence.h"
#include "widgets/add_to_restock_button.h"
#include "widgets/confirm_action.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::lookup {

namespace {

// These three are looked up as exact text in the permission set, so their spelling has to match
// the one used there.
const QString kPricing = QStringLiteral("pricing");
const QString kInventory = QStringLiteral("inventory");
const QString kMaxRestock = QStringLiteral("maxRestock");
// The row labels are also the keys under which addRow files the value label and the pencil, and by
// which rowValue and rowEdit find them. A label used for two rows would leave only the later one
// to be found.
const QString kSellingPriceRow = QStringLiteral("Selling price");
const QString kCompareAtRow = QStringLiteral("Compare-at");
const QString kMinStockRow = QStringLiteral("MinStock");
const QString kMaxStockRow = QStringLiteral("MaxStockShop");
const QString kDecemberRow = QStringLiteral("MaxStockShop (December)");
const QColor kWaitingOrange(0xF5, 0x7C, 0x00);
const QColor kActiveGreen(0x1B, 0x5E, 0x20);

// Returns the text label inside the chip, not the chip itself. Callers that place it in a layout
// need parentWidget(), while status_ keeps the label.
QLabel* detailChip(const QString& icon, const QString& text, const QColor& colour, QWidget* parent)
{
    auto* chip = new QWidget(parent);
    chip->setObjectName(QStringLiteral("detailChip"));
    // Naming the object in the selector keeps the background and the rounding off the labels
    // inside the chip.
    chip->setStyleSheet(QStringLiteral("#detailChip { background: rgba(127, 127, 127, 30); border-radius: 14px; }"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(6);
    auto* picture = new QLabel(chip);
    picture->setPixmap(ui::materialPixmap(icon, 16, colour));
    row->addWidget(picture);
    QLabel* label = ui::plainLabel(text, chip);
    label->setWordWrap(false);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    row->addWidget(label);
    return label;
}

QString waitingLine(const CustomerRequest& request)
{
    QStringList parts{request.customerName};
    if (request.customerPhone && !request.customerPhone->trimmed().isEmpty())
        parts << *request.customerPhone;
    parts << requestStatusLabel(request.status);
    // An arrived request with no contact time gets the extra words. WaitingCustomersCard makes the
    // line bold by the same test, so the two conditions must be changed together.
    if (request.status == RequestStatus::arrived && !request.contactedAt)
        parts << QStringLiteral("NOT YET TOLD");
    return parts.join(QStringLiteral("  \u00b7  "));
}

// The arguments are moved into the coroutine's own frame, because the caller does not wait for the
// sheet and its copy is gone by the time the user answers.
QCoro::Task<> askCustomerRequest(
    state::ProviderContainer& container, QPointer<QWidget> view, purchasing::AddRequestArguments given)
{
    if (view)
        co_await purchasing::showAddCustomerRequestSheet(container, view, std::move(given));
}

// A product found by id in the catalogue, else none.
ProductRecord productWithId(const Catalogue& catalogue, const QString& id)
{
    for (const ProductRecord& product : catalogue)
        if (product->id == id)
            return product;
    return {};
}

} // namespace

WaitingCustomersCard::WaitingCustomersCard(const QList<CustomerRequest>& requests, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("waitingCustomersCard"));
    QColor tint = kWaitingOrange;
    tint.setAlphaF(0.1);
    // The HexArgb form carries the opacity of one tenth; the plain name() has no alpha part and
    // would give solid orange.
    setStyleSheet(QStringLiteral("#waitingCustomersCard { background: %1; border-radius: 8px; }").arg(tint.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("record_voice_over"), 20, kWaitingOrange));
    top->addWidget(icon);
    headline_ = ui::plainLabel(requests.size() == 1
            ? QStringLiteral("1 customer is waiting for this")
            : QString::number(requests.size()) + QStringLiteral(" customers are waiting for this"),
        this);
    QFont bold = headline_->font();
    bold.setBold(true);
    headline_->setFont(bold);
    headline_->setStyleSheet(QStringLiteral("color: %1;").arg(kWaitingOrange.name()));
    top->addWidget(headline_, 1);
    column->addLayout(top);
    for (const CustomerRequest& request : requests) {
        QLabel* line = ui::plainLabel(waitingLine(request), this);
        QFont font = line->font();
        font.setBold(request.status == RequestStatus::arrived && !request.contactedAt);
        line->setFont(font);
        column->addWidget(line);
        lines_.append(line);
    }
}

ProductDetailView::ProductDetailView(
    state::ProviderContainer& container, ProductMatch opened, QList<ShopifyLocation> locations, QWidget* parent)
    : QScrollArea(parent), container_(container), opened_(std::move(opened)), locations_(std::move(locations))
{
    setObjectName(QStringLiteral("productDetailView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // variant() reads these two, so they are set before anything can call it; rebuild then works
    // them out again from the catalogue.
    product_ = opened_.product;
    variant_ = opened_.variant;
    // The id comes from the variant first opened and stays the same for the life of the view, so
    // the customer requests followed below remain those of that variant. A product without
    // variants gives an empty id.
    const QString variantId = opened_.variantRecord() ? opened_.variantRecord()->id : QString();
    // Permissions and requests are read here so that the one rebuild at the end of the constructor
    // already has them; later reports replace the values and rebuild again.
    permissions_ = container_.read(currentPermissionsProvider);
    requests_ = container_.read(requestsForVariantProvider(variantId));
    ui::follow(this, container_, currentPermissionsProvider, [this](const QSet<QString>& permissions) {
        permissions_ = permissions;
        rebuild();
    }, ui::Now::No);
    ui::follow(this, container_, requestsForVariantProvider(variantId), [this](const QList<CustomerRequest>& requests) {
        requests_ = requests;
        rebuild();
    }, ui::Now::No);
    ui::follow(this, container_, allProductsUnfilteredProvider, [this](const state::AsyncValue<Catalogue>&) {
        rebuild();
    }, ui::Now::No);
    // The edits patch the catalogue held by its notifier, which keeps it loaded while the
    // view is shown; the view itself draws from the whole cache.
    ui::follow(this, container_, productsProvider, [](const state::AsyncValue<Catalogue>&) {}, ui::Now::No);
    rebuild();
}

void ProductDetailView::setLocations(QList<ShopifyLocation> locations)
{
    // A rebuild throws away all widgets on the page, so an unchanged list of locations is not
    // allowed to cause one.
    if (locations == locations_)
        return;
    locations_ = std::move(locations);
    rebuild();
}

// Gives the chosen variant of product_, else the one first opened, else an empty one, so callers
// need no null test. The reference can point into product_, which a rebuild may replace; code that
// waits must copy the variant first.
const ProductVariant& ProductDetailView::variant() const
{
    static const ProductVariant kNoVariant;
    if (variant_ >= 0 && variant_ < product_->variants.size())
        return product_->variants[variant_];
    return opened_.variantRecord() ? *opened_.variantRecord() : kNoVariant;
}

// Gives null when the row is not on the page, and the pointer lasts only until the next rebuild.
QLabel* ProductDetailView::rowValue(const QString& label) const { return values_.value(label); }

// Also null for a row that is shown without a pencil, which is how a missing permission appears
// here.
QToolButton* ProductDetailView::rowEdit(const QString& label) const { return edits_.value(label); }

void ProductDetailView::rebuild()
{
    ++builds_;
    // The product and the variant as the catalogue holds them now.
    const state::AsyncValue<Catalogue> catalogue = container_.read(allProductsUnfilteredProvider);
    const ProductRecord held = catalogue.valueOrNull() ? productWithId(*catalogue.valueOrNull(), opened_.product->id) : nullptr;
    // A product that has left the catalogue, or a catalogue without a value, leaves the product as
    // it was when opened, so the page never turns blank.
    product_ = held ? held : opened_.product;
    const QString variantId = opened_.variantRecord() ? opened_.variantRecord()->id : QString();
    // The variant is found again by id, as its place can move: opened at index 2, it is at index 1
    // once an earlier variant has been removed.
    variant_ = -1;
    for (qsizetype v = 0; v < product_->variants.size() && variant_ < 0; ++v)
        if (product_->variants[v].id == variantId)
            variant_ = v;
    // If that id is gone the first variant takes over. The index stays at -1 only for a product
    // without variants, a case variant() covers.
    if (variant_ < 0 && !product_->variants.isEmpty())
        variant_ = 0;
    const ShopifyProduct& product = *product_;
    const ProductVariant& shown = variant();
    const ProductDetailFigures figures = detailFiguresOf(product, shown);
    const bool canPrice = permissions_.contains(kPricing);
    const bool canStock = permissions_.contains(kInventory);
    const bool canRestock = permissions_.contains(kMaxRestock);

    // The members cleared here point at widgets of the old content. struck_, variantsNote_ and
    // waiting_ are not made in every build, so they need the null; price_ and status_ are assigned
    // each time.
    values_.clear();
    edits_.clear();
    sectionTitles_.clear();
    struck_ = nullptr;
    variantsNote_ = nullptr;
    waiting_ = nullptr;
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(10);

    column->addWidget(new RemotePicture(container_, product.imageUrl, QSize(220, 220), QStringLiteral("inventory_2"),
                          64, 12, content),
        0, Qt::AlignHCenter);
    QLabel* title = ui::plainLabel(product.title, content);
    title->setObjectName(QStringLiteral("detailTitle"));
    title->setAlignment(Qt::AlignHCenter);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);
    if (!shown.title.isEmpty() && shown.title != ProductVariant::kDefaultTitle) {
        QLabel* variantTitle = ui::plainLabel(shown.title, content);
        variantTitle->setAlignment(Qt::AlignHCenter);
        variantTitle->setStyleSheet(QStringLiteral("color: grey;"));
        column->addWidget(variantTitle);
    }

    auto* priceRow = new QHBoxLayout;
    priceRow->addStretch();
    price_ = ui::plainLabel(detailMoney(figures.pricePence), content);
    price_->setObjectName(QStringLiteral("detailPrice"));
    QFont priceFont = price_->font();
    priceFont.setPointSizeF(priceFont.pointSizeF() * 2.6);
    priceFont.setBold(true);
    price_->setFont(priceFont);
    price_->setStyleSheet(QStringLiteral("color: %1;").arg(palette().color(QPalette::Highlight).name()));
    priceRow->addWidget(price_);
    // Without a compare-at price to show, struck_ stays null, so its users must test it.
    if (figures.compareAtShown) {
        struck_ = ui::plainLabel(detailMoney(figures.compareAtPence), content);
        QFont struckFont = struck_->font();
        struckFont.setStrikeOut(true);
        struckFont.setPointSizeF(struckFont.pointSizeF() * 1.4);
        struck_->setFont(struckFont);
        struck_->setStyleSheet(QStringLiteral("color: grey;"));
        priceRow->addSpacing(12);
        priceRow->addWidget(struck_);
    }
    priceRow->addStretch();
    column->addLayout(priceRow);

    auto* chips = new QWidget(content);
    auto* flow = new ui::FlowLayout(chips, 8);
    const QColor muted = palette().color(QPalette::PlaceholderText);
    if (product.vendor && !product.vendor->isEmpty())
        flow->addWidget(detailChip(QStringLiteral("factory"), *product.vendor, palette().color(QPalette::Text), chips)->parentWidget());
    if (product.productType && !product.productType->isEmpty())
        flow->addWidget(
            detailChip(QStringLiteral("category"), *product.productType, palette().color(QPalette::Text), chips)->parentWidget());
    // Any status other than the active one is shown in its stored spelling, with a muted colour.
    const bool active = product.status == ShopifyProduct::kActive;
    status_ = detailChip(active ? QStringLiteral("check_circle") : QStringLiteral("visibility_off"),
        active ? QStringLiteral("Active") : product.status, active ? kActiveGreen : muted, chips);
    flow->addWidget(status_->parentWidget());
    column->addWidget(chips);

    if (!requests_.isEmpty()) {
        waiting_ = new WaitingCustomersCard(requests_, content);
        column->addWidget(waiting_);
    }

    QWidget* identity = section(content, QStringLiteral("Identity"), false);
    addRow(identity, QStringLiteral("Barcode"), shown.barcode.value_or(QString()), false, true, {});
    addRow(identity, QStringLiteral("SKU"), shown.sku.value_or(QString()), false, true, {});
    column->addWidget(identity);

    QWidget* pricing = section(content, QStringLiteral("Pricing"), canPrice);
    // An empty function means read-only: addRow makes a pencil only for a function that can be
    // called. The selling price and the compare-at rows share this one because a single dialog
    // asks for both.
    const auto priceEdit = canPrice ? std::function<void()>([this] {
        platform::startDetached(editPrice(), QStringLiteral("find-product-price"));
    })
                                    : std::function<void()>();
    addRow(pricing, kSellingPriceRow, detailMoney(figures.pricePence), false, false, priceEdit);
    // With the pricing permission the row appears even when there is no compare-at price, since
    // otherwise there would be no pencil to enter the first one.
    if (figures.compareAtShown || canPrice)
        addRow(pricing, kCompareAtRow, detailMoney(figures.compareAtPence), false, false, priceEdit);
    // The cost is held in pounds and detailMoney takes pence, hence the conversion; a missing cost
    // is passed on as no value, not as zero.
    addRow(pricing, QStringLiteral("Unit cost"),
        detailMoney(shown.unitCost ? std::optional(pence::fromPounds(*shown.unitCost)) : std::nullopt), false, false, {});
    addRow(pricing, QStringLiteral("Margin"), detailMargin(figures.marginPercent), false, false, {});
    column->addWidget(pricing);

    // These tools are made before the card they belong to. section puts them in its header row,
    // and the card's layout then becomes responsible for them and makes them children of the card.
    auto* stockTools = new QWidget(content);
    auto* toolsRow = new QHBoxLayout(stockTools);
    toolsRow->setContentsMargins(8, 0, 0, 0);
    toolsRow->setSpacing(0);
    auto* asking = new QToolButton(stockTools);
    asking->setObjectName(QStringLiteral("customerAskingButton"));
    asking->setIcon(ui::materialIcon(QStringLiteral("record_voice_over"), palette().color(QPalette::Highlight), 18));
    asking->setToolTip(QStringLiteral("A customer is asking for this"));
    asking->setAutoRaise(true);
    connect(asking, &QToolButton::clicked, this, &ProductDetailView::askForCustomer);
    toolsRow->addWidget(asking);
    toolsRow->addWidget(new ui::AddToRestockButton(shown.id, RestockSource::findProduct, ravelin::RestockReason::manual,
        0, false, product.title, stockTools));
    QWidget* stock = section(content, QStringLiteral("Stock"), canStock, stockTools);
    for (const ShopifyLocation& location : locations_) {
        if (!location.isActive)
            continue;
        // The id is copied into the handler, because the loop's reference points into locations_,
        // which setLocations can replace long before the pencil is pressed.
        const QString locationId = location.id;
        addRow(stock, location.name, QString::number(product.totalAvailableAt(location.id)), false, false,
            canStock ? std::function<void()>([this, locationId] {
                platform::startDetached(editStock(locationId), QStringLiteral("find-product-stock"));
            })
                     : std::function<void()>());
    }
    addRow(stock, QStringLiteral("Total (all locations)"), QString::number(figures.totalStock), true, false, {});
    column->addWidget(stock);

    // A reader without the permission sees this section only if at least one level is set.
    if (canRestock || product.minStock || product.maxStockShop || product.maxStockShopDecember) {
        QWidget* reorder = section(content, QStringLiteral("Reorder levels"), canRestock);
        const auto levelEdit = canRestock ? std::function<void()>([this] {
            platform::startDetached(editReorderLevels(), QStringLiteral("find-product-levels"));
        })
                                          : std::function<void()>();
        // Zero is a level of its own and prints as "0"; only a level that is not set prints as a
        // dash.
        const auto level = [](const std::optional<qint64>& value) {
            return value ? QString::number(*value) : QStringLiteral("\u2014");
        };
        // Read-only with just MinStock set to 4 gives a single row saying 4. With the permission
        // all three rows appear, dashes included, so that each can be filled in.
        if (canRestock || product.minStock)
            addRow(reorder, kMinStockRow, level(product.minStock), false, false, levelEdit);
        if (canRestock || product.maxStockShop)
            addRow(reorder, kMaxStockRow, level(product.maxStockShop), false, false, levelEdit);
        if (canRestock || product.maxStockShopDecember)
            addRow(reorder, kDecemberRow, level(product.maxStockShopDecember), false, false, levelEdit);
        column->addWidget(reorder);
    }

    if (product.variants.size() > 1) {
        variantsNote_ = ui::plainLabel(QStringLiteral("This product has ") + QString::number(product.variants.size())
                + QStringLiteral(" variants; showing the scanned one."),
            content);
        variantsNote_->setStyleSheet(QStringLiteral("color: grey;"));
        column->addWidget(variantsNote_);
    }
    column->addStretch();
    // The old content goes with its widgets; the scroll position stays where it was.
    const int scrolled = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    // takeWidget hands the old content back to the caller, so it has to be deleted here. On the
    // first build it gives null, and deleting null does nothing.
    delete takeWidget();
    setWidget(content);
    verticalScrollBar()->setValue(scrolled);
}

// Makes an empty card with its heading. The caller fills it through addRow and adds it to the page
// itself, which lets rebuild decide on the rows before the card is placed.
QWidget* ProductDetailView::section(QWidget* parent, const QString& title, bool editable, QWidget* headerExtra)
{
    sectionTitles_ << title;
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("detailSection"));
    card->setStyleSheet(QStringLiteral("#detailSection { background: rgba(127, 127, 127, 18); border-radius: 10px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    QLabel* heading = ui::plainLabel(title.toUpper(), card);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(palette().color(QPalette::Highlight).name()));
    header->addWidget(heading, 1);
    if (editable) {
        auto* hint = new QLabel(card);
        hint->setPixmap(ui::materialPixmap(QStringLiteral("edit"), 14, palette().color(QPalette::PlaceholderText)));
        header->addWidget(hint);
        QLabel* editableText = ui::plainLabel(QStringLiteral("Editable"), card);
        editableText->setStyleSheet(QStringLiteral("color: grey;"));
        header->addWidget(editableText);
    }
    // The extra tools come last, to the right of the "Editable" hint, and appear whether or not
    // the section can be edited.
    if (headerExtra)
        header->addWidget(headerExtra);
    column->addLayout(header);
    return card;
}

void ProductDetailView::addRow(QWidget* section, const QString& label, const QString& value, bool bold, bool monospace,
    std::function<void()> onEdit)
{
    auto* row = new QHBoxLayout;
    QLabel* name = ui::plainLabel(label, section);
    name->setStyleSheet(QStringLiteral("color: grey;"));
    row->addWidget(name, 1);
    // An empty value, such as the barcode of a variant that has none, is shown as a dash so that
    // the row does not look unfinished.
    QLabel* shown = ui::plainLabel(value.isEmpty() ? QStringLiteral("\u2014") : value, section);
    shown->setWordWrap(false);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : shown->font();
    font.setWeight(bold ? QFont::Bold : QFont::DemiBold);
    shown->setFont(font);
    row->addWidget(shown);
    values_.insert(label, shown);
    // Only editable rows enter edits_, so a lookup there also tells whether the row can be
    // changed.
    if (onEdit) {
        auto* edit = new QToolButton(section);
        edit->setIcon(ui::materialIcon(QStringLiteral("edit"), palette().color(QPalette::ButtonText), 16));
        edit->setToolTip(QStringLiteral("Edit"));
        edit->setAutoRaise(true);
        connect(edit, &QToolButton::clicked, this, onEdit);
        row->addWidget(edit);
        edits_.insert(label, edit);
    }
    // The cast relies on section giving its card a QVBoxLayout; a widget with another layout must
    // not be passed in.
    static_cast<QVBoxLayout*>(section->layout())->addLayout(row);
}

// Runs one write and shows its message or its failure. The function is taken by value and so lives
// in this coroutine's frame until the write is over, together with the request it has captured.
QCoro::Task<> ProductDetailView::runSave(std::function<QCoro::Task<QString>()> write)
{
    // The view runs one write at a time; a second one that arrives meanwhile ends here without
    // being started.
    if (saving_)
        co_return;
    QPointer<ProductDetailView> self(this);
    saving_ = true;
    QString message;
    QString failure;
    // The edits are started detached, with nobody waiting for their result, so an exception is
    // turned into text here, where the user can still be told.
    try {
        message = co_await write();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // The write itself may finish after the view has been destroyed. Then there is no place for a
    // message and no flag left to reset.
    if (!self)
        co_return;
    if (failure.isEmpty())
        ui::showTransientMessage(this, message);
    else
        ui::showTransientMessage(this, QStringLiteral("Save failed: ") + failure, ui::MessageTone::Error);
    saving_ = false;
}

QCoro::Task<> ProductDetailView::editStock(QString locationId)
{
    QPointer<ProductDetailView> self(this);
    // If the location has been dropped from the list since the row was made, the dialog shows the
    // id in place of a name.
    QString locationName = locationId;
    for (const ShopifyLocation& location : locations_)
        if (location.id == locationId)
            locationName = location.name;
    // This is a copy, because a rebuild during the dialog can replace the product that variant()
    // refers to.
    const ProductVariant shown = variant();
    // The figure the dialog opens with travels along with the new one. Opened at 7 and set to 5,
    // the request carries both 5 and 7, so a change made in between can be noticed.
    const qint64 startedFrom = shown.availableAt(locationId);
    const std::optional<qint64> quantity = co_await askStockLevel(this, locationName, startedFrom);
    // A cancelled dialog gives no quantity. The view must be tested too, as container_ and runSave
    // below belong to it.
    if (!quantity || !self)
        co_return;
    // A local reference lets the function capture the container instead of this, so the write does
    // not depend on the view.
    state::ProviderContainer& container = container_;
    const StockEditRequest edit{shown.id, shown.inventoryItemId, locationId, *quantity, startedFrom};
    // The lambda is not a coroutine; it only returns the task of the save. Its captures live in
    // the function that runSave holds, so edit lasts until the save has ended.
    const std::function<QCoro::Task<QString>()> write = [&container, edit] { return saveVariantStock(container, edit); };
    co_await runSave(write);
}

QCoro::Task<> ProductDetailView::editPrice()
{
    QPointer<ProductDetailView> self(this);
    const ProductVariant shown = variant();
    // The whole product is copied, as its title and old price are still needed after one or two
    // dialogs, during which the catalogue may change.
    const ShopifyProduct product = *product_;
    const std::optional<PriceEdit> typed = co_await askPrice(this, shown);
    if (!typed || !self)
        co_return;
    // A price of nothing is asked about once more. Saying no drops the whole edit, including a
    // compare-at price typed with it.
    if (typed->pricePence == 0) {
        const QString title = QStringLiteral("Sell for nothing?");
        const QString question = QStringLiteral("The selling price will be £0.00, and the till will charge nothing for ")
            + product.title + QStringLiteral(".");
        const QString confirm = QStringLiteral("Set to £0.00");
        const bool free = co_await ui::askToConfirm(this, title, question, confirm);
        if (!free || !self)
            co_return;
    }
    state::ProviderContainer& container = container_;
    // The variant's title is left out when it is the default one. The price before the edit is
    // worked out from the copies made above, so it is the price the dialog was opened with.
    const PriceEditRequest edit{product.id, product.title, shown.id,
        shown.title == ProductVariant::kDefaultTitle ? std::nullopt : std::optional(shown.title),
        detailFiguresOf(product, shown).pricePence, *typed};
    const std::function<QCoro::Task<QString>()> write = [&container, edit] { return saveVariantPrice(container, edit); };
    co_await runSave(write);
}

QCoro::Task<> ProductDetailView::editReorderLevels()
{
    QPointer<ProductDetailView> self(this);
    // Unlike price and stock, these levels are kept on the product, so the dialog gets the product
    // and no variant.
    const ShopifyProduct product = *product_;
    const std::optional<StockLevelUpdate> levels = co_await askReorderLevels(this, product);
    if (!levels || !self)
        co_return;
    state::ProviderContainer& container = container_;
    // The levels are taken out of the optional so that the function holds a plain copy, which
    // stays valid however long the save takes.
    const StockLevelUpdate chosen = *levels;
    const std::function<QCoro::Task<QString>()> write = [&container, chosen] { return saveReorderLevels(container, chosen); };
    co_await runSave(write);
}

void ProductDetailView::askForCustomer()
{
    // A reference is enough here, since the arguments are filled in before control leaves this
    // method.
    const ProductVariant& shown = variant();
    purchasing::AddRequestArguments arguments;
    arguments.initialProductText = product_->title;
    arguments.variantId = shown.id;
    arguments.productId = product_->id;
    arguments.productTitle = product_->title;
    // The default title is not passed on, so the request has a variant title only where the
    // product has a real one.
    if (shown.title != ProductVariant::kDefaultTitle)
        arguments.variantTitle = shown.title;
    platform::startDetached(askCustomerRequest(container_, this, arguments), QStringLiteral("find-product-request"));
}

} // namespace ravelin::lookup
