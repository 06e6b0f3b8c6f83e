/*
 * Shows one line of a bar tab as a tile with a quantity control, and sends the user's changes to
 * the tabs notifier. Taps go through updateQty and a finished swipe goes through remove; both are
 * detached coroutines that may outlive the widget. New contents come back in through setLine,
 * which passes the line on to the quantity control as well. The tile has two layers, a red bin
 * below and the content above, and offset_ says how far the content has slid left.
 */
#include "screens/bar/bar_tab_line_tile.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/accounts_settings.h"
#include "providers/bar/bar_tabs_notifier.h"
#include "providers/online_store/products_provider.h"
#include "services/bar/bar_tab_lines.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::bar {

namespace {

// The bar's stock of the variant, when it is a bar product's and the bar is known.
std::optional<QString> stockLine(state::ProviderContainer& container, const DraftOrderLineItem& line)
{
    // A custom line has no variant id, and an unset or empty bar location has no stock to look up;
    // both give no stock text.
    const std::optional<QString> bar = container.read(barLocationIdProvider);
    if (!line.variantId || !bar || bar->isEmpty())
        return std::nullopt;
    // Products not yet loaded count as an empty list, so the line shows its price alone until a
    // later showLine.
    for (const ProductRecord& product : container.read(barProductsProvider).valueOr({})) {
        for (const ProductVariant& variant : product->variants) {
            if (variant.id != *line.variantId)
                continue;
            if (!variant.tracked)
                return QStringLiteral("Inventory not tracked");
            return QString::number(variant.availableAt(*bar)) + QStringLiteral(" in stock");
        }
    }
    return std::nullopt;
}

QToolButton* roundButton(const QString& icon, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), 22));
    button->setMinimumSize(32, 32);
    button->setAutoRaise(true);
    return button;
}

} // namespace

QtyControl::QtyControl(state::ProviderContainer& container, QString localId, DraftOrderLineItem line, QWidget* parent)
    : QWidget(parent), container_(container), localId_(std::move(localId)), line_(std::move(line))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    minus_ = roundButton(QStringLiteral("remove_circle_outline"), QStringLiteral("qtyMinus"), this);
    minus_->setAccessibleName(QStringLiteral("Less"));
    quantity_ = ui::boldPlainLabel(QString::number(line_.quantity), this);
    quantity_->setObjectName(QStringLiteral("qtyValue"));
    quantity_->setAlignment(Qt::AlignCenter);
    quantity_->setFixedWidth(32);
    plus_ = roundButton(QStringLiteral("add_circle_outline"), QStringLiteral("qtyPlus"), this);
    plus_->setAccessibleName(QStringLiteral("More"));
    row->addWidget(minus_);
    row->addWidget(quantity_);
    row->addWidget(plus_);
    // The quantity is read when the tap comes, not when the button is wired: two quick taps on
    // plus from 3 send 4 and then 5.
    connect(minus_, &QToolButton::clicked, this,
        [this] { platform::startDetached(updateQty(line_.quantity - 1), QStringLiteral("bar-tab-qty")); });
    connect(plus_, &QToolButton::clicked, this,
        [this] { platform::startDetached(updateQty(pence::add(line_.quantity, 1)), QStringLiteral("bar-tab-qty")); });
}

void QtyControl::setLine(DraftOrderLineItem line)
{
    line_ = std::move(line);
    quantity_->setText(QString::number(line_.quantity));
}

QCoro::Task<> QtyControl::updateQty(qint64 quantity)
{
    // The control may be deleted while the change is awaited, so self is tested before the message
    // is shown over it.
    const QPointer<QtyControl> self(this);
    // The next tap counts from this one, even before the list redraws.
    line_.quantity = quantity;
    BarTabsNotifier& tabs = container_.notifier(barTabsProvider);
    QString failure;
    try {
        // A custom line has no variant id, so the notifier is given the line's own id for it.
        if (line_.variantId)
            co_await tabs.updateItemQty(localId_, *line_.variantId, quantity);
        else
            co_await tabs.updateCustomItemQty(localId_, line_.id, quantity);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (self && !failure.isEmpty())
        ui::showTransientMessage(self, QStringLiteral("Failed to update quantity: ") + failure, ui::MessageTone::Error);
}

BarTabLineTile::BarTabLineTile(state::ProviderContainer& container, QString localId, DraftOrderLineItem line, QWidget* parent)
    : QFrame(parent), container_(container), localId_(std::move(localId)), line_(std::move(line))
{
    setObjectName(QStringLiteral("barTabLineTile"));
    setMinimumHeight(64);
    // The bin and the content lie in no layout; resizeEvent and slideTo place them. The bin is
    // created first because later siblings stack above earlier ones, so the content covers it at
    // rest.
    bin_ = new QWidget(this);
    bin_->setAutoFillBackground(true);
    QPalette red = bin_->palette();
    red.setColor(QPalette::Window, QColor(0xC6, 0x28, 0x28));
    bin_->setPalette(red);
    auto* binRow = new QHBoxLayout(bin_);
    binRow->addStretch(1);
    auto* binIcon = new QLabel(bin_);
    binIcon->setPixmap(ui::materialIcon(QStringLiteral("delete"), Qt::white, 24).pixmap(24, 24));
    binRow->addWidget(binIcon);
    bin_->hide();

    content_ = new QWidget(this);
    // Without its own background the content would let the red bin show through during a swipe.
    content_->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(12, 6, 8, 6);
    title_ = ui::plainLabel(QString(), content_);
    title_->setObjectName(QStringLiteral("lineTitle"));
    QFont semiBold = title_->font();
    semiBold.setWeight(QFont::DemiBold);
    title_->setFont(semiBold);
    // Caps the title at two lines of its semi-bold font, plus 2 px; the font has to be set before
    // it is measured.
    title_->setMaximumHeight(title_->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(title_);
    auto* row = new QHBoxLayout;
    details_ = ui::plainLabel(QString(), content_);
    details_->setObjectName(QStringLiteral("lineDetails"));
    row->addWidget(details_, 1);
    value_ = ui::plainLabel(QString(), content_);
    value_->setObjectName(QStringLiteral("lineValue"));
    value_->setFont(semiBold);
    value_->setWordWrap(false);
    row->addWidget(value_);
    row->addSpacing(8);
    // The control gets its own copy of the line, which is why setLine must update both copies.
    qty_ = new QtyControl(container_, localId_, line_, content_);
    row->addWidget(qty_);
    column->addLayout(row);
    showLine();
}

void BarTabLineTile::setLine(DraftOrderLineItem line)
{
    line_ = std::move(line);
    qty_->setLine(line_);
    showLine();
}

void BarTabLineTile::showLine()
{
    // Reads the stock afresh on each call, so the stock text is as old as the last setLine. The
    // price is turned from pounds into pence before it is formatted.
    title_->setText(barLineTitle(line_.title));
    QString detail = money::total(pence::fromPounds(line_.price));
    if (const std::optional<QString> stock = stockLine(container_, line_))
        detail += u'\n' + *stock;
    details_->setText(detail);
    value_->setText(money::total(lineValuePence(line_.quantity, line_.price)));
}

QString BarTabLineTile::keyOf(const DraftOrderLineItem& line) { return line.variantId.value_or(line.id); }

QString BarTabLineTile::key() const { return keyOf(line_); }

void BarTabLineTile::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    bin_->setGeometry(rect());
    // Keeps the current offset, so a resize in mid-swipe does not snap the content back.
    content_->setGeometry(offset_, 0, width(), height());
}

void BarTabLineTile::slideTo(int offset)
{
    // Holds the offset at 0 or below, so a drag to the right does nothing. A press at x = 200
    // moved to x = 150 gives -50: the content shifts 50 px left and the bin shows.
    offset_ = std::min(0, offset);
    bin_->setVisible(offset_ < 0);
    content_->move(offset_, 0);
}

void BarTabLineTile::mousePressEvent(QMouseEvent* event)
{
    // The position is in the tile's coordinates. Since the content slides and the tile stays put,
    // the distance dragged is not disturbed by the sliding itself.
    pressedAt_ = int(event->position().x());
    QFrame::mousePressEvent(event);
}

void BarTabLineTile::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedAt_)
        slideTo(int(event->position().x()) - *pressedAt_);
    QFrame::mouseMoveEvent(event);
}

void BarTabLineTile::mouseReleaseEvent(QMouseEvent* event)
{
    // More than half the width is needed: a tile 300 px wide removes its line at 151 px, but
    // slides back at 150.
    const bool full = pressedAt_ && -offset_ > width() / 2;
    // Ends the drag before the removal starts, so later mouse moves cannot pull the content back
    // into view.
    pressedAt_.reset();
    if (full) {
        // Leaves the bin alone in view while the removal runs; remove() slides the content back if
        // it fails.
        slideTo(-width());
        platform::startDetached(remove(), QStringLiteral("bar-tab-remove-line"));
    } else {
        slideTo(0);
    }
    QFrame::mouseReleaseEvent(event);
}

QCoro::Task<> BarTabLineTile::remove()
{
    // A removal that succeeds can take this tile with it, so nothing of the tile may be touched
    // after the await until self is checked.
    const QPointer<BarTabLineTile> self(this);
    BarTabsNotifier& tabs = container_.notifier(barTabsProvider);
    QString failure;
    try {
        if (line_.variantId)
            co_await tabs.removeItem(localId_, *line_.variantId);
        else
            co_await tabs.removeCustomItem(localId_, line_.id);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // On success the content stays slid out, so the removed line does not flash back.
    if (!self || failure.isEmpty())
        co_return;
    slideTo(0);
    ui::showTransientMessage(this, QStringLiteral("Failed to remove item: ") + failure, ui::MessageTone::Error);
}

} // namespace ravelin::bar
