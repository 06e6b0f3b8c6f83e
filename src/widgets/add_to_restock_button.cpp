/*
 * Draws a restock toggle for one variant and carries out its taps. The button starts hidden, looks
 * for its container from the event loop or when its parent changes, and then follows the list.
 * Each look the list reports sets visibility, icon and tooltip. A tap removes the variant or
 * starts a detached add, whose message waits for the add to finish; the tap itself leaves the
 * drawn state alone.
 */
#include "widgets/add_to_restock_button.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/restock_list_toggle.h"
#include "state/provider_container.h"
#include "widgets/container_of.h"
#include "widgets/transient_message.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace ravelin::ui {

namespace {

constexpr int kMessageMs = 3000;

// Takes its arguments by value, so they live in the coroutine and the add can finish after the
// button is deleted. The container is a bare pointer and must outlive both the add and the
// message's View action.
QCoro::Task<> addAndSay(QPointer<AddToRestockButton> button, state::ProviderContainer* container,
    std::shared_ptr<const RestockListToggle> toggle, QString variantId, RestockReason reason, RestockSource source,
    std::optional<qint64> soldQty, bool quiet, QString title)
{
    const std::optional<RestockListToggle::Added> added
        = co_await toggle->add(container, variantId, reason, source, soldQty);
    // The row may have been deleted or hidden during the wait; the add stands and just its message
    // is dropped.
    if (quiet || !button || !button->isVisible())
        co_return;
    QWidget* context = button->window();
    if (!added) {
        showTransientMessage(context, QStringLiteral("Couldn't add to the restock list \u2014 product not found"),
            MessageTone::Normal, kMessageMs);
        co_return;
    }
    // Without a supplier id the quantity is left out; an id without a name reads as "supplier".
    const QString text = !added->supplierId
        ? QStringLiteral("Added ") + title + QStringLiteral(" \u2014 no supplier mapped, needs attention")
        : QStringLiteral("Added ") + added->qtyLabel + QStringLiteral(" of ") + title + QStringLiteral(" \u2014 ")
            + added->supplierName.value_or(QStringLiteral("supplier"));
    if (toggle->mayViewList(*container)) {
        showStayingMessage(context, text, QStringLiteral("View"), [container, toggle] { toggle->openList(*container); });
    } else {
        showTransientMessage(context, text, MessageTone::Normal, kMessageMs);
    }
}

} // namespace

AddToRestockButton::AddToRestockButton(QString variantId, RestockSource source, RestockReason reason, qint64 quantity,
    bool quiet, QString displayTitle, QWidget* parent)
    : QWidget(parent), variantId_(std::move(variantId)), source_(source), reason_(reason), quantity_(quantity),
      quiet_(quiet), displayTitle_(std::move(displayTitle))
{
    setObjectName(QStringLiteral("addToRestock"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new QToolButton(this);
    button_->setAutoRaise(true);
    // A tap leaves the keyboard focus where it was.
    button_->setFocusPolicy(Qt::NoFocus);
    // Icon and padding make the tap target: 20 + 2 × 6 = 32 pixels when quiet, 18 + 2 × 2 = 22
    // otherwise.
    button_->setStyleSheet(QStringLiteral("QToolButton { border-radius: 4px; padding: %1px; }").arg(quiet_ ? 6 : 2));
    button_->setIconSize(QSize(quiet_ ? 20 : 18, quiet_ ? 20 : 18));
    layout->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, &AddToRestockButton::toggle);
    hide();
    // Rows are often made before they are put into their window.
    QTimer::singleShot(0, this, &AddToRestockButton::attachToWindow);
}

AddToRestockButton::~AddToRestockButton() = default;

bool AddToRestockButton::event(QEvent* event)
{
    // Another chance to find the container when the queued attempt found none.
    if (event->type() == QEvent::ParentChange && !container_)
        attachToWindow();
    return QWidget::event(event);
}

void AddToRestockButton::attachToWindow()
{
    if (container_)
        return;
    if (state::ProviderContainer* container = containerOf(this))
        attach(*container);
}

void AddToRestockButton::attach(state::ProviderContainer& container)
{
    // The first container stays: later calls return here, so the list is followed once.
    if (container_ || variantId_.isEmpty())
        return;
    toggle_ = container.read(areaRegistryProvider)->services().find<RestockListToggle>();
    if (!toggle_)
        return;
    // Set after the service is found, so an attempt that fails leaves the button free to try
    // again.
    container_ = &container;
    toggle_->follow(container, this, variantId_,
        [this](const RestockListToggle::Look& look) { showLook(look.onList, look.restockable); });
}

void AddToRestockButton::showLook(bool onList, bool restockable)
{
    onList_ = onList;
    setVisible(onList || restockable);
    const QColor color = onList ? palette().color(QPalette::Highlight)
                                : palette().color(QPalette::WindowText).lighter(160);
    button_->setIcon(materialIcon(onList ? QStringLiteral("playlist_add_check") : QStringLiteral("playlist_add"), color,
        quiet_ ? 20 : 18));
    button_->setToolTip(onList ? QStringLiteral("On the restock list \u2014 tap to remove")
                               : QStringLiteral("Add to the restock list"));
}

void AddToRestockButton::toggle()
{
    if (!container_ || !toggle_)
        return;
    // Goes by the state last drawn, so a tap does what the icon and tooltip offered.
    if (onList_) {
        toggle_->remove(*container_, variantId_);
        return;
    }
    platform::startDetached(addAndSay(QPointer(this), container_, toggle_, variantId_, reason_, source_,
                                quantity_ > 0 ? std::optional<qint64>(quantity_) : std::nullopt, quiet_, displayTitle_),
        QStringLiteral("add to restock"));
}

} // namespace ravelin::ui
