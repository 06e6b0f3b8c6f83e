/*
 * Builds the widgets of one cart line and works out the stock figure it shows. Stock is found
 * outside the row: firstVariantsById gathers the variants for a set of ids, lineStock turns one of
 * them into a number or none, and the caller hands that to CartLineRow. A row is a snapshot with
 * no update path, so once a click has changed the cart through the notifier, the owner must build
 * new rows. Only CartThumb changes later, when its image settles.
 */
#include "screens/pos/cart_line_row.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "providers/pos/pos_cart_provider.h"
#include "services/product_thumbnails.h"
#include "utils/money_text.h"
#include "widgets/add_to_restock_button.h"
#include "widgets/clamped_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::pos {

namespace {

QToolButton* iconButton(const QString& icon, const QColor& colour, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(ui::materialIcon(icon, colour, 18));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

QColor faded(QColor colour)
{
    colour.setAlphaF(0.45);
    return colour;
}

// "12 in stock" on a light tint, red below 1 and green otherwise.
QLabel* stockBadge(qint64 stock, QWidget* parent)
{
    auto* badge = new QLabel(QString::number(stock) + QStringLiteral(" in stock"), parent);
    badge->setObjectName(QStringLiteral("stockBadge"));
    badge->setTextFormat(Qt::PlainText);
    const StatusTheme theme = design::statusThemeOf(parent->palette());
    const StatusTone tone = stock < 1 ? StatusTone::bad : StatusTone::good;
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 1px 5px;"
                                        " font-size: 10pt; font-weight: bold; }")
                             .arg(statusTint(theme, tone).name(), statusForeground(theme, tone).name()));
    return badge;
}

} // namespace

// Positions from the index are used directly on the catalogue, so the two must belong together.
// The pointers returned lead into the catalogue's products and last no longer than these; an id
// that is not found has no entry.
QHash<QString, const ProductVariant*> firstVariantsById(
    const Catalogue& catalogue, const CatalogueIndex& index, const QSet<QString>& ids)
{
    QHash<QString, const ProductVariant*> found;
    for (const QString& id : ids) {
        const QList<qsizetype> at = index.productsWithVariant(id);
        if (at.isEmpty())
            continue;
        // Only the first product listed for the id is searched, so an id shared by two products
        // resolves to the earlier one.
        for (const ProductVariant& variant : catalogue[at.first()]->variants) {
            if (variant.id == id) {
                found.insert(id, &variant);
                break;
            }
        }
    }
    return found;
}

std::optional<qint64> lineStock(const PosCartItem& item, const QHash<QString, const ProductVariant*>& variants)
{
    if (item.isCustom || !item.sourceLocationId || item.sourceLocationId->isEmpty())
        return std::nullopt;
    // value() gives a null pointer for an id that is not in the hash, which the next test relies
    // on.
    const ProductVariant* variant = variants.value(item.variantId);
    if (!variant || !variant->tracked)
        return std::nullopt;
    return variant->availableAt(*item.sourceLocationId);
}

CartThumb::CartThumb(const std::optional<QString>& imageUrl, ProductThumbnails* thumbnails, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cartThumb"));
    setFixedSize(36, 36);
    // Without an image URL or a thumbnail source the widget keeps the grey square for good.
    if (!imageUrl || imageUrl->isEmpty() || !thumbnails)
        return;
    // An image already at hand is used at once; otherwise the thumb waits for the settled signal.
    if (const QImage* image = thumbnails->image(*imageUrl)) {
        image_ = QPixmap::fromImage(*image);
        return;
    }
    // The signal also reports other images, so each thumb picks out its own URL. That is captured
    // by value because imageUrl refers to the caller's item, which may be gone by then. If there
    // is still no image at that point, image_ stays null.
    connect(thumbnails, &ProductThumbnails::settled, this, [this, thumbnails, url = *imageUrl](const QString& done) {
        if (done != url)
            return;
        if (const QImage* image = thumbnails->image(url))
            image_ = QPixmap::fromImage(*image);
        update();
    });
}

void CartThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), 6, 6);
    // The clip rounds the corners of the picture and the placeholder alike.
    painter.setClipPath(corners);
    if (!image_.isNull()) {
        painter.drawPixmap(rect(), image_);
        return;
    }
    painter.fillRect(rect(), QColor(0xe0, 0xe0, 0xe0));
    // A 20 px icon in a 36 px square leaves (36 - 20) / 2 = 8 on each side.
    painter.drawPixmap(8, 8, ui::materialPixmap(QStringLiteral("local_bar"), 20, QColor(0x75, 0x75, 0x75), devicePixelRatioF()));
}

CartLineRow::CartLineRow(const PosCartItem& item, bool discountSet, std::optional<qint64> stock, PosCartNotifier& cart,
    ProductThumbnails* thumbnails, QWidget* parent)
    : QWidget(parent), variantId_(item.variantId)
{
    setObjectName(QStringLiteral("cartLine"));
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor error = design::errorColour(palette());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    row->addWidget(new CartThumb(item.imageUrl, thumbnails, this), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* first = new QHBoxLayout;
    auto* title = new ui::ClampedLabel(item.displayTitle(), 2, this);
    title->setObjectName(QStringLiteral("lineTitle"));
    first->addWidget(title, 1);
    // The click handlers copy the id and the quantity, as item is only promised for the length of
    // the constructor. They hold cart by reference, so the notifier must outlive the row.
    const QString id = item.variantId;
    if (discountSet) {
        // The error colour marks a line kept out of the discount; the tip names what a click will
        // do, not the present state.
        const bool excluded = item.excludedFromDiscount;
        QToolButton* toggle = iconButton(QStringLiteral("money_off"), excluded ? error : faded(ink),
            excluded ? QStringLiteral("Include in discount") : QStringLiteral("Exclude from discount"),
            QStringLiteral("excludeToggle"), this);
        connect(toggle, &QToolButton::clicked, this, [&cart, id] { cart.toggleExcludeFromDiscount(id); });
        first->addWidget(toggle, 0, Qt::AlignTop);
    }
    QToolButton* bin = iconButton(QStringLiteral("delete"), faded(ink), QStringLiteral("Remove"), QStringLiteral("removeLine"), this);
    connect(bin, &QToolButton::clicked, this, [&cart, id] { cart.removeItem(id); });
    first->addWidget(bin, 0, Qt::AlignTop);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    // The steps send absolute numbers worked out from the quantity at build time: at 3, minus asks
    // for 2 and plus for 4. At 1, minus asks for 0, and what that means is left to updateQty.
    const qint64 quantity = item.quantity;
    QToolButton* minus = iconButton(QStringLiteral("remove"), ink, QString(), QStringLiteral("qtyMinus"), this);
    connect(minus, &QToolButton::clicked, this, [&cart, id, quantity] { cart.updateQty(id, quantity - 1); });
    auto* count = new QLabel(QString::number(quantity), this);
    count->setObjectName(QStringLiteral("lineQty"));
    QFont bold = count->font();
    bold.setBold(true);
    count->setFont(bold);
    QToolButton* plus = iconButton(QStringLiteral("add"), ink, QString(), QStringLiteral("qtyPlus"), this);
    connect(plus, &QToolButton::clicked, this, [&cart, id, quantity] { cart.updateQty(id, quantity + 1); });
    second->addWidget(minus);
    second->addWidget(count);
    second->addWidget(plus);
    second->addSpacing(8);
    if (discountSet && item.excludedFromDiscount) {
        auto* none = new QLabel(QStringLiteral("no discount"), this);
        none->setObjectName(QStringLiteral("noDiscount"));
        QFont small = none->font();
        small.setItalic(true);
        small.setPointSizeF(small.pointSizeF() * 0.85);
        none->setFont(small);
        none->setStyleSheet(design::errorTextStyle(palette()));
        second->addWidget(none);
    }
    // Tests whether there is a figure, not whether it is above 0: none leaves the badge out, while
    // 0 shows a red "0 in stock".
    if (stock)
        second->addWidget(stockBadge(*stock, this));
    // Custom lines get no restock button; lineStock likewise gives them no stock.
    if (!item.isCustom) {
        second->addWidget(new ui::AddToRestockButton(item.variantId, RestockSource::pos, RestockReason::manual,
            item.quantity, true, item.displayTitle(), this));
    }
    second->addStretch(1);
    auto* amount = new QLabel(money::pounds(item.linePence()), this);
    amount->setObjectName(QStringLiteral("lineAmount"));
    second->addWidget(amount);
    column->addLayout(second);
    row->addLayout(column, 1);
}

} // namespace ravelin::pos
