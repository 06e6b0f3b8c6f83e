/*
 * Shows the till's cart and offers its actions, in one of three layouts chosen by section_. The
 * cart itself lives in the providers: a change to it or to the parked carts makes rebuild() drop
 * the content and build it anew from a fresh read. Clicks go to the notifier or to the cart
 * actions, and the resulting change comes back by the same path. What must survive a rebuild, such
 * as busy_, checkoutAction_ and the thumbnails, is held in members outside content_. While the
 * panel is hidden, dirty_ puts the rebuild off until it is shown.
 */
#include "screens/pos/cart_panel.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "models/pos/pos_cart.h"
#include "providers/platform_providers.h"
#include "providers/remote_image_cache_provider.h"
#include "providers/pos/pos_cart_provider.h"
#include "providers/online_store/products_provider.h"
#include "screens/pos/cart_actions.h"
#include "screens/pos/cart_line_row.h"
#include "screens/pos/parked_cart_dialogs.h"
#include "screens/pos/till_dialog_parts.h"
#include "services/product_thumbnails.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/busy_button.h"
#include "widgets/discard_later.h"
#include "widgets/flow_layout.h"
#include "widgets/provider_follow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::pos {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name = QString(), bool bold = false)
{
    auto* label = new QLabel(text, parent);
    // Customer names and discount labels pass through here; left at its default, QLabel would
    // render text that looks like markup instead of showing it as typed.
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QToolButton* textButton(const QString& text, const QString& icon, const QColor& colour, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(ui::materialIcon(icon, colour, 18));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // The colour tints the icon directly but reaches the text only through a style sheet, which is
    // set just when the colour differs from the parent's normal button text.
    if (colour.isValid() && colour != parent->palette().color(QPalette::ButtonText))
        button->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(colour.name()));
    return button;
}

QToolButton* iconButton(const QString& icon, const QColor& colour, const QString& tip, const QString& name, QWidget* parent, int size = 18)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(ui::materialIcon(icon, colour, size));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

QLabel* iconLabel(const QString& icon, const QColor& colour, QWidget* parent, int size = 20)
{
    auto* label = new QLabel(parent);
    label->setPixmap(ui::materialPixmap(icon, size, colour, parent->devicePixelRatioF()));
    return label;
}

// A discount is set on the cart: a fixed amount of at least a penny or a share above 0.
bool discountSet(const PosCartState& cart) { return cart.manualDiscountPence >= 1 || cart.manualDiscountPercent > 0; }

// A missing label and an empty one count as the same in the texts below.
QString labelOf(const PosCartState& cart) { return cart.discountLabel.value_or(QString()); }

// The status row's kind: 10% off, 12.5% off (one decimal), or the label.
QString statusKind(const PosCartState& cart)
{
    const double percent = cart.manualDiscountPercent;
    if (percent > 0) {
        // A whole share is written without decimals, others are rounded to one: 10 gives "10%
        // off", 12.5 gives "12.5% off" and 33.33 gives "33.3% off".
        const bool whole = percent == std::floor(percent);
        return QString::number(percent, 'f', whole ? 0 : 1) + QStringLiteral("% off");
    }
    return labelOf(cart).isEmpty() ? QStringLiteral("Fixed amount") : labelOf(cart);
}

// The phone discount row's kind: the share written plainly with the label after it.
QString rowKind(const PosCartState& cart)
{
    if (cart.manualDiscountPercent > 0) {
        // Unlike statusKind, this keeps the label beside a share: with the label Staff the text
        // ends in "% off • Staff".
        QString kind = money::plainNumber(cart.manualDiscountPercent) + QStringLiteral("% off");
        if (!labelOf(cart).isEmpty())
            kind += QStringLiteral(" • ") + labelOf(cart);
        return kind;
    }
    return labelOf(cart).isEmpty() ? QStringLiteral("Fixed amount") : labelOf(cart);
}

// A named row laid out left to right within those margins.
QHBoxLayout* rowLayout(QWidget* row, const QString& name, int left, int top, int right, int bottom)
{
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// The customer's name in bold, the first to give up width.
QLabel* customerName(const PosCartState& cart, QWidget* row, const QString& name)
{
    QLabel* label = plainLabel(cart.customerName.value_or(QString()), row, name, true);
    // Ignored takes the name's own width out of the row's size hint, so a long name is cut short
    // instead of widening the panel.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// "Discount" over the kind of discount.
QVBoxLayout* discountTexts(const QString& kind, const QString& kindName, bool bold, QWidget* row)
{
    // The layout is returned without a parent, and the caller must add it to the row's layout; the
    // labels already belong to row.
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainLabel(QStringLiteral("Discount"), row, QString(), bold));
    texts->addWidget(plainLabel(kind, row, kindName));
    return texts;
}

// An amount taken off, in bold in that colour.
QLabel* takenOffLabel(const QString& amount, const QColor& colour, const QString& name, QWidget* row)
{
    QLabel* label = plainLabel(money::takenOff(amount), row, name, true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

QToolButton* removeDiscountButton(state::ProviderContainer& container, QWidget* row)
{
    QToolButton* remove = iconButton(QStringLiteral("close"), row->palette().color(QPalette::WindowText),
        QStringLiteral("Remove discount"), QStringLiteral("removeDiscount"), row);
    // Clears at once, without the discount dialog. With row as the connection's context, the
    // handler ends with the content it was built for.
    QObject::connect(remove, &QToolButton::clicked, row, [&container] { container.notifier(posCartProvider).clearDiscount(); });
    return remove;
}

QString pointsText(const PosCartState& cart)
{
    // A customer without a loyalty account reads as 0 points here, while customerRow leaves the
    // points out.
    return QString::number(cart.loyaltyAccount ? cart.loyaltyAccount->pointsBalance : 0) + QStringLiteral(" loyalty pts");
}

} // namespace

CartPanel::CartPanel(state::ProviderContainer& container, CartSection section, bool compact, QWidget* parent)
    : QWidget(parent), container_(container), section_(section), compact_(compact)
{
    setObjectName(QStringLiteral("cartPanel"));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    root_->setSpacing(0);
    // The follows are set up with Now::No, and rebuild() at the end makes the first content, once
    // root_ exists.
    ui::follow(this, container_, posCartProvider, [this](const PosCartState&) { changed(); }, ui::Now::No);
    ui::follow(this, container_, parkedCartsProvider, [this](const QList<ParkedCart>&) { changed(); }, ui::Now::No);
    // The actions section shows no lines and so no stock, and needs no news of the catalogue.
    if (section_ != CartSection::actions) {
        ui::follow(this, container_, cachedCatalogueProvider, [this](const auto&) { catalogueChanged(); }, ui::Now::No);
    }
    rebuild();
}

// The action may be set or replaced between rebuilds, since the button's handler reads
// checkoutAction_ at the click. An empty function leaves the button disabled.
void CartPanel::setCheckoutAction(std::function<void()> action)
{
    checkoutAction_ = std::move(action);
    updateCheckout();
}

void CartPanel::setBusy(bool busy)
{
    // Kept in a member so that a button made by a later rebuild starts in the same state.
    busy_ = busy;
    updateCheckout();
}

void CartPanel::updateCheckout()
{
    // The actions section has no footer and so no button.
    if (!checkout_)
        return;
    checkout_->setBusy(busy_);
    // Enabled only when all three hold: not busy, an action to run and at least one line. It comes
    // after setBusy so that this result is the one that stands.
    checkout_->setEnabled(!busy_ && checkoutAction_ && !cartEmpty_);
}

void CartPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // isVisible() is already true during a show event, so rebuild() shows the new content itself.
    if (dirty_)
        rebuild();
}

// While the panel is hidden, ten changes cost one rebuild, done by showEvent; dirty_ only records
// that the content is out of date.
void CartPanel::changed()
{
    if (isVisible())
        rebuild();
    else
        dirty_ = true;
}

void CartPanel::catalogueChanged()
{
    // Compares the stock the new catalogue gives with what the rows show: if they show 5 and none,
    // another 5 and none changes nothing, but 4 and none rebuilds. If dirty_ is set, lineStocks_
    // belongs to older content, so the comparison is skipped.
    if (!dirty_ && lineStocks(container_.read(posCartProvider)) == lineStocks_)
        return;
    changed();
}

// The result runs parallel to cart.items, with an entry for each line even when it is none,
// because lines() looks stock up by position. Ids are gathered first, so the catalogue is read
// once and a variant on two lines is looked up once.
QList<std::optional<qint64>> CartPanel::lineStocks(const PosCartState& cart) const
{
    QSet<QString> ids;
    for (const PosCartItem& item : cart.items) {
        // Leaves out lines for which lineStock gives none anyway. An empty location id gets
        // through here and is caught there.
        if (!item.isCustom && item.sourceLocationId)
            ids.insert(item.variantId);
    }
    QList<std::optional<qint64>> stocks;
    stocks.reserve(cart.items.size());
    // Without ids the catalogue is not read at all, and each line comes out as none. cached must
    // stay in scope to the end of the function, as catalogue and the variant pointers lead into
    // it.
    const state::AsyncValue<CachedCatalogue> cached =
        ids.isEmpty() ? state::AsyncValue<CachedCatalogue>() : container_.read(cachedCatalogueProvider);
    const CachedCatalogue* catalogue = cached.valueOrNull();
    const QHash<QString, const ProductVariant*> variants =
        catalogue ? firstVariantsById(catalogue->all, *catalogue->index, ids) : QHash<QString, const ProductVariant*>();
    for (const PosCartItem& item : cart.items)
        stocks.append(lineStock(item, variants));
    return stocks;
}

// Made when the first line with a picture needs it, then kept as a child of the panel, so rebuilds
// share one instance. 72 × 72 is twice CartThumb's 36 × 36, enough pixels for a screen at ratio 2.
ProductThumbnails* CartPanel::thumbnails()
{
    if (!thumbnails_)
        thumbnails_ = new ProductThumbnails(
            container_.read(networkAccessProvider), container_.read(remoteImageCacheProvider), QSize(72, 72), this);
    return thumbnails_;
}

// Replaces the whole content, and the order matters: checkout_ is dropped with the content it
// belongs to, lineStocks_ is filled before lines() reads it, and updateCheckout() runs last, on
// the button that footer() has just made.
void CartPanel::rebuild()
{
    dirty_ = false;
    // A click inside content_ can lead here while its button is still handling the signal, so the
    // old content goes to discardLater instead of being deleted on the spot.
    ui::discardLater(content_);
    checkout_ = nullptr;
    // A copy, so the helpers below all read the same cart throughout the build.
    const PosCartState cart = container_.read(posCartProvider);
    const qsizetype parked = container_.read(parkedCartsProvider).size();
    // Remembered for updateCheckout(), which also runs between rebuilds, with no cart at hand.
    cartEmpty_ = cart.items.isEmpty();
    lineStocks_ = section_ == CartSection::actions ? QList<std::optional<qint64>>() : lineStocks(cart);
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    switch (section_) {
    // This section has no heading, so its action bar also carries recall and clear.
    case CartSection::actions: {
        auto* box = new QFrame(content_);
        box->setObjectName(QStringLiteral("cartActionsBox"));
        // The id selector keeps the border on the box; a rule without a selector would also apply
        // to the widgets inside it.
        box->setStyleSheet(QStringLiteral("#cartActionsBox { border: 1px solid palette(mid); border-radius: 8px; }"));
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(8, 6, 8, 6);
        inside->addWidget(actionBar(cart, parked, true, true, box));
        if (cart.customerId || cart.discountPence() > 0)
            inside->addWidget(statusRow(cart, box));
        column->addWidget(box);
        break;
    }
    case CartSection::cartOnly: {
        // Only the lines scroll; the footer sits outside the scroll area, so the total and
        // Checkout stay in view. Lines run newest first, with the last entry of cart.items at the
        // top.
        auto* scroll = new QScrollArea(content_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(cart.items.isEmpty() ? emptyState(scroll) : lines(cart, true, scroll));
        column->addWidget(scroll, 1);
        column->addWidget(divider(content_));
        column->addWidget(footer(cart, content_));
        break;
    }
    case CartSection::full: {
        auto* scroll = new QScrollArea(content_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget(scroll);
        auto* inner = new QVBoxLayout(body);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(heading(cart, parked, body));
        // cartManage is false because the heading above already carries recall and clear.
        inner->addWidget(actionBar(cart, parked, true, false, body));
        if (cart.customerId)
            inner->addWidget(customerRow(cart, body));
        inner->addWidget(divider(body));
        if (cart.items.isEmpty()) {
            inner->addSpacing(32);
            inner->addWidget(emptyState(body));
            inner->addSpacing(32);
        } else {
            inner->addWidget(lines(cart, false, body));
            if (cart.discountPence() > 0)
                inner->addWidget(discountRow(cart, body));
        }
        inner->addStretch(1);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);
        column->addWidget(divider(content_));
        column->addWidget(footer(cart, content_));
        break;
    }
    }
    root_->addWidget(content_);
    // A layout shows a widget added to a visible parent only from the event loop; the
    // new content replaces the old at once instead.
    if (isVisible())
        content_->show();
    updateCheckout();
}

QWidget* CartPanel::heading(const PosCartState& cart, qsizetype parked, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("cartHeading"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 8, 4);
    layout->addWidget(plainLabel(QStringLiteral("Cart"), row, QString(), true));
    if (!cart.items.isEmpty()) {
        // The badge counts units, not lines: quantities 2 and 3 show 5.
        qint64 units = 0;
        for (const PosCartItem& item : cart.items)
            units += item.quantity;
        QLabel* badge = plainLabel(QString::number(units), row, QStringLiteral("cartCountBadge"), true);
        badge->setStyleSheet(QStringLiteral("QLabel { background: palette(highlight); color: palette(highlighted-text);"
                                            " border-radius: 9px; padding: 0 6px; }"));
        layout->addWidget(badge);
    }
    layout->addStretch(1);
    // Added even with nothing parked, unlike the one in actionBar(), which needs parked above 0.
    auto* recall = new RecallCartButton(parked, row);
    connect(recall, &QToolButton::clicked, this, [this] { recallCart(this, container_); });
    layout->addWidget(recall);
    if (!cart.items.isEmpty()) {
        const QColor error = design::errorColour(palette());
        QToolButton* clear = textButton(QStringLiteral("Clear"), QStringLiteral("delete"), error, QStringLiteral("clearButton"), row);
        connect(clear, &QToolButton::clicked, this, [this] { container_.notifier(posCartProvider).clear(); });
        layout->addWidget(clear);
    }
    return row;
}

// customerDiscount brings the customer and discount buttons, and compact_ brings them on its own;
// cartManage adds recall and clear for a layout without heading(). Park depends on neither flag,
// only on the cart having lines.
QWidget* CartPanel::actionBar(
    const PosCartState& cart, qsizetype parked, bool customerDiscount, bool cartManage, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("cartActionBar"));
    auto* flow = new ui::FlowLayout(bar, 2);
    flow->setContentsMargins(8, 2, 8, 2);
    const QColor ink = palette().color(QPalette::ButtonText);
    const QColor primary = palette().color(QPalette::Highlight);
    if (customerDiscount || compact_) {
        // Button text takes & as a shortcut mark, so "A & B" is passed as "A && B" to read as
        // typed. The labels elsewhere take the name unchanged, because a QLabel without a buddy
        // shows & as it is.
        QToolButton* customer = cart.customerId
            ? textButton(cart.customerName.value_or(QString()).replace(QLatin1Char('&'), QStringLiteral("&&")),
                  QStringLiteral("person"), primary,
                  QStringLiteral("customerButton"), bar)
            : textButton(QStringLiteral("Add Customer"), QStringLiteral("person_add"), ink, QStringLiteral("customerButton"), bar);
        connect(customer, &QToolButton::clicked, this, [this] { pickPosCustomer(this, container_); });
        flow->addWidget(customer);
        // The look follows the pence taken off, not the setting: while a set discount takes
        // nothing off, the button still says "Add Discount".
        QToolButton* discount = cart.discountPence() > 0
            ? textButton(QStringLiteral("Discount"), QStringLiteral("local_offer"), primary, QStringLiteral("discountButton"), bar)
            : textButton(QStringLiteral("Add Discount"), QStringLiteral("local_offer_outlined"), ink,
                  QStringLiteral("discountButton"), bar);
        connect(discount, &QToolButton::clicked, this, [this] { openDiscountDialog(this, container_); });
        flow->addWidget(discount);
    }
    struct Action {
        const char* text;
        const char* icon;
        const char* name;
        void (*run)(QWidget*, state::ProviderContainer&);
    };
    // These share the signature of run, so one loop builds and wires them; another action of that
    // form needs only an entry here.
    const Action always[] = {
        {"Bar item", "local_bar", "barItemButton", &addBarItem},
        {"Custom", "add", "customButton", &addCustomSale},
        {"Gift card", "card_giftcard", "giftCardButton", &addGiftCard},
        {"Redeem Gift Card", "redeem", "redeemGiftCardButton", &redeemGiftCard},
    };
    for (const Action& action : always) {
        QToolButton* button = textButton(QString::fromUtf8(action.text), QString::fromLatin1(action.icon), ink,
            QString::fromLatin1(action.name), bar);
        // run is copied into the handler because the table is gone by the time of the click.
        connect(button, &QToolButton::clicked, this, [this, run = action.run] { run(this, container_); });
        flow->addWidget(button);
    }
    // parkCart does nothing with an empty cart, so the button appears only with lines.
    if (!cart.items.isEmpty()) {
        QToolButton* park = textButton(QStringLiteral("Park"), QStringLiteral("pause"), ink, QStringLiteral("parkButton"), bar);
        connect(park, &QToolButton::clicked, this, [this] { parkCart(this, container_); });
        flow->addWidget(park);
    }
    if (cartManage && parked > 0) {
        auto* recall = new RecallCartButton(parked, bar);
        connect(recall, &QToolButton::clicked, this, [this] { recallCart(this, container_); });
        flow->addWidget(recall);
    }
    if (cartManage && !cart.items.isEmpty()) {
        QToolButton* clear = textButton(QStringLiteral("Clear"), QStringLiteral("delete"), design::errorColour(palette()),
            QStringLiteral("clearButton"), bar);
        connect(clear, &QToolButton::clicked, this, [this] { container_.notifier(posCartProvider).clear(); });
        flow->addWidget(clear);
    }
    return bar;
}

QWidget* CartPanel::statusRow(const PosCartState& cart, QWidget* parent)
{
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = rowLayout(row, QStringLiteral("cartStatusRow"), 4, 4, 4, 0);
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor primary = palette().color(QPalette::Highlight);
    if (cart.customerId) {
        layout->addWidget(iconLabel(QStringLiteral("person"), ink, row));
        auto* texts = new QVBoxLayout;
        texts->addWidget(customerName(cart, row, QStringLiteral("statusCustomerName")));
        texts->addWidget(plainLabel(pointsText(cart), row, QStringLiteral("statusPoints")));
        layout->addLayout(texts, 1);
    } else {
        // With no customer the stretch takes the name's place and keeps the discount at the right.
        layout->addStretch(1);
    }
    if (cart.discountPence() > 0) {
        layout->addWidget(iconLabel(QStringLiteral("local_offer"), ink, row));
        layout->addLayout(discountTexts(statusKind(cart), QStringLiteral("statusDiscountKind"), true, row));
        layout->addWidget(takenOffLabel(
            money::total(cart.discountPence()), primary, QStringLiteral("statusDiscountAmount"), row));
        QToolButton* edit = iconButton(QStringLiteral("edit"), ink, QStringLiteral("Edit discount"), QStringLiteral("editDiscount"), row);
        connect(edit, &QToolButton::clicked, this, [this] { openDiscountDialog(this, container_); });
        layout->addWidget(edit);
        layout->addWidget(removeDiscountButton(container_, row));
    }
    return row;
}

QWidget* CartPanel::customerRow(const PosCartState& cart, QWidget* parent)
{
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = rowLayout(row, QStringLiteral("customerRow"), 12, 2, 8, 2);
    const QColor ink = palette().color(QPalette::WindowText);
    layout->addWidget(iconLabel(QStringLiteral("person"), ink, row));
    layout->addWidget(customerName(cart, row, QStringLiteral("customerRowName")), 1);
    if (cart.loyaltyAccount) {
        layout->addWidget(plainLabel(QString::number(cart.loyaltyAccount->pointsBalance) + QStringLiteral(" loyalty pts"),
            row, QStringLiteral("customerRowPoints")));
    }
    const bool hasDiscount = cart.discountPence() > 0;
    QToolButton* discount = iconButton(QStringLiteral("local_offer"), ink,
        hasDiscount ? QStringLiteral("Edit discount") : QStringLiteral("Add discount"), QStringLiteral("customerRowDiscount"), row);
    connect(discount, &QToolButton::clicked, this, [this] { openDiscountDialog(this, container_); });
    layout->addWidget(discount);
    QToolButton* detach = iconButton(QStringLiteral("close"), ink, QStringLiteral("Remove customer"), QStringLiteral("detachCustomer"), row, 14);
    connect(detach, &QToolButton::clicked, this, [this] { container_.notifier(posCartProvider).clearCustomer(); });
    layout->addWidget(detach);
    return row;
}

QWidget* CartPanel::discountRow(const PosCartState& cart, QWidget* parent)
{
    // The whole row is a button that opens the discount dialog. The labels on it let mouse events
    // through to their parent, while the remove button takes its own clicks, so removing does not
    // open the dialog.
    auto* row = new QToolButton(parent);
    row->setAutoRaise(true);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(row, &QToolButton::clicked, this, [this] { openDiscountDialog(this, container_); });
    QHBoxLayout* layout = rowLayout(row, QStringLiteral("discountRow"), 12, 6, 8, 6);
    const QColor green = statusForeground(design::statusThemeOf(palette()), StatusTone::good);
    layout->addWidget(iconLabel(QStringLiteral("local_offer"), green, row));
    layout->addLayout(discountTexts(rowKind(cart), QStringLiteral("discountRowKind"), false, row), 1);
    layout->addWidget(takenOffLabel(money::total(cart.discountPence()), green,
        QStringLiteral("discountRowAmount"), row));
    layout->addWidget(removeDiscountButton(container_, row));
    // A QToolButton takes its size from its own text and icon, and this one has neither; without
    // the minimum, the two lines of text laid out on it could be cut off.
    row->setMinimumHeight(layout->sizeHint().height());
    return row;
}

QWidget* CartPanel::lines(const PosCartState& cart, bool newestFirst, QWidget* parent)
{
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("cartLines"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Asks whether a discount is set, not whether it takes pence off, so the exclude toggles stay
    // on the rows while discountPence() is 0.
    const bool discounted = discountSet(cart);
    PosCartNotifier& notifier = container_.notifier(posCartProvider);
    const qsizetype count = cart.items.size();
    for (qsizetype i = 0; i < count; ++i) {
        // With three lines and newestFirst, i = 0, 1, 2 gives at = 2, 1, 0. Item and stock are
        // both read by at; i only decides where a divider goes.
        const qsizetype at = newestFirst ? count - 1 - i : i;
        const PosCartItem& item = cart.items[at];
        if (i > 0)
            layout->addWidget(divider(list, 12));
        // A line without an image URL gets a null source, so a cart without pictures does not
        // create the thumbnails.
        const bool hasImage = item.imageUrl && !item.imageUrl->isEmpty();
        layout->addWidget(new CartLineRow(
            item, discounted, lineStocks_.value(at), notifier, hasImage ? thumbnails() : nullptr, list));
    }
    layout->addStretch(1);
    return list;
}

QWidget* CartPanel::emptyState(QWidget* parent)
{
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("emptyCart"));
    auto* layout = new QVBoxLayout(empty);
    QColor faded = palette().color(QPalette::WindowText);
    faded.setAlphaF(0.3);
    QLabel* icon = iconLabel(QStringLiteral("shopping_cart"), faded, empty, 56);
    icon->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(icon);
    QLabel* text = plainLabel(QStringLiteral("Cart is empty"), empty);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch(1);
    return empty;
}

// Runs from subtotal and reductions through the loyalty chip and the gift card to the amount due
// beside Checkout. It leaves checkout_ in its initial state, so updateCheckout() must follow, as
// it does at the end of rebuild().
QWidget* CartPanel::footer(const PosCartState& cart, QWidget* parent)
{
    auto* foot = new QWidget(parent);
    foot->setObjectName(QStringLiteral("cartFooter"));
    auto* column = new QVBoxLayout(foot);
    column->setContentsMargins(12, 6, 12, 8);
    const QColor ink = palette().color(QPalette::WindowText);
    // Called only within footer(), so it may capture locals by reference. name is the stem of the
    // object names: "discount" gives discountLabel, discountAmount and discountClear. An empty
    // onClear, as for the subtotal, means no clear button.
    auto breakdownRow = [&](const QString& label, const QString& amount, const QString& name, std::function<void()> onClear) {
        auto* row = new QHBoxLayout;
        row->addWidget(plainLabel(label, foot, name + QStringLiteral("Label")), 1);
        row->addWidget(plainLabel(amount, foot, name + QStringLiteral("Amount")));
        if (onClear) {
            QToolButton* clear = iconButton(QStringLiteral("close"), ink, QString(), name + QStringLiteral("Clear"), foot, 14);
            // This handler outlives footer(), so onClear is captured by value.
            connect(clear, &QToolButton::clicked, this, [onClear] { onClear(); });
            row->addWidget(clear);
        }
        column->addLayout(row);
    };
    // A pointer that the clear handlers can copy; they run after the locals of footer() are gone.
    PosCartNotifier* notifier = &container_.notifier(posCartProvider);
    const bool tender = cart.hasGiftCardTender();
    // With neither reductions nor a gift card the block is left out and the total stands alone. A
    // gift card by itself is enough to bring the subtotal.
    if (cart.hasReductions() || tender) {
        breakdownRow(QStringLiteral("Subtotal"), money::total(cart.subtotalPence()), QStringLiteral("subtotal"), {});
        if (cart.discountPence() > 0) {
            const QString label = labelOf(cart).isEmpty() ? QStringLiteral("Discount") : QStringLiteral("Discount — ") + labelOf(cart);
            breakdownRow(label, money::takenOff(money::total(cart.discountPence())), QStringLiteral("discount"),
                [notifier] { notifier->clearDiscount(); });
        }
        if (cart.redemptionPence() > 0) {
            breakdownRow(QStringLiteral("Loyalty (") + QString::number(cart.redeemPointsSpent) + QStringLiteral(" pts)"),
                money::takenOff(money::total(cart.redemptionPence())), QStringLiteral("loyalty"),
                [notifier] { notifier->clearLoyaltyRedemption(); });
        }
        column->addWidget(divider(foot));
    }
    // Needs both an account and lines. The chip stays clickable while redeeming, as the same
    // dialog also changes or clears the redemption.
    if (cart.loyaltyAccount && !cart.items.isEmpty()) {
        const bool redeeming = cart.redemptionPence() > 0;
        QToolButton* chip = textButton(redeeming ? QStringLiteral("Redeeming")
                                                 : QString::number(cart.loyaltyAccount->pointsBalance) + QStringLiteral(" pts"),
            redeeming ? QStringLiteral("check") : QStringLiteral("loyalty"), palette().color(QPalette::ButtonText),
            QStringLiteral("loyaltyChip"), foot);
        chip->setAutoRaise(false);
        connect(chip, &QToolButton::clicked, this, [this] { redeemPoints(this, container_); });
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    if (tender) {
        // When this is missing or empty, the row reads just "Gift card", without the dots.
        const QString last4 = cart.giftCardLast4.value_or(QString());
        breakdownRow(QStringLiteral("Gift card") + (last4.isEmpty() ? QString() : QStringLiteral(" ••") + last4),
            money::takenOff(money::total(cart.giftCardAppliedPence())), QStringLiteral("giftCard"),
            [notifier] { notifier->clearGiftCardTender(); });
    }
    auto* totalRow = new QHBoxLayout;
    auto* totals = new QVBoxLayout;
    QLabel* caption = plainLabel(tender ? QStringLiteral("To pay") : QStringLiteral("Total"), foot, QStringLiteral("totalLabel"));
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption->setFont(small);
    totals->addWidget(caption);
    QLabel* due = plainLabel(money::total(cart.amountDuePence()), foot, QStringLiteral("amountDue"), true);
    QFont large = due->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    due->setFont(large);
    due->setStyleSheet(QStringLiteral("color: %1;").arg(palette().color(QPalette::Highlight).name()));
    totals->addWidget(due);
    totalRow->addLayout(totals);
    checkout_ = new ui::BusyButton(QStringLiteral("Checkout"), foot);
    checkout_->setObjectName(QStringLiteral("checkoutButton"));
    QFont bold = checkout_->font();
    bold.setBold(true);
    checkout_->setFont(bold);
    checkout_->setMinimumHeight(44);
    checkout_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tests the action again at the click, since calling an empty std::function throws.
    connect(checkout_, &QPushButton::clicked, this, [this] {
        if (checkoutAction_ && !busy_)
            checkoutAction_();
    });
    totalRow->addWidget(checkout_, 1);
    column->addLayout(totalRow);
    return foot;
}

} // namespace ravelin::pos
