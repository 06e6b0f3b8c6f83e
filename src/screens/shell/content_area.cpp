/*
 * Keeps one frame for each open tab and shows one of them, or two with a handle between. A change
 * of tabs or permissions runs sync(), which brings frames_ and kinds_ in line with the container
 * and ends in arrange(); a resize needs arrange() alone. Screens out of view are hidden rather
 * than destroyed, which is how they keep their state. The handle moves nothing itself: it writes
 * the ratio to the tab manager, and the change that follows places the panes.
 */
#include "screens/shell/content_area.h"

#include "design/widgets/material_icon.h"
#include "navigation/router_redirect.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/shell/no_access_pane.h"
#include "state/provider_container.h"
#include "widgets/discard_later.h"
#include "widgets/tab_focus.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::shell {

SplitHandle::SplitHandle(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("splitHandle"));
    setCursor(Qt::SizeHorCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* swap = new QToolButton(this);
    swap->setObjectName(QStringLiteral("swapSides"));
    swap->setToolTip(QStringLiteral("Swap sides"));
    swap->setIcon(ui::materialIcon(QStringLiteral("swap_horiz"), palette().color(QPalette::WindowText), 16));
    swap->setAutoRaise(true);
    // A child without a cursor of its own takes its parent's, so the button would otherwise show
    // the resize cursor.
    swap->setCursor(Qt::ArrowCursor);
    connect(swap, &QToolButton::clicked, this, [this] { container_.notifier(tabManagerProvider).swapSplit(); });
    layout->addStretch(1);
    layout->addWidget(swap, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void SplitHandle::dragTo(const QPointF& globalPosition)
{
    const QWidget* area = parentWidget();
    if (!area || area->width() <= 0)
        return;
    // Measured against the parent, because the handle itself moves during the drag. At 400 in an
    // area 1000 wide the ratio is 0.4; a pointer beyond an edge gives a value outside 0 to 1,
    // which is passed on as it is.
    const double x = area->mapFromGlobal(globalPosition).x();
    container_.notifier(tabManagerProvider).setSplitRatio(x / area->width());
}

void SplitHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragTo(event->globalPosition());
}

void SplitHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        dragTo(event->globalPosition());
}

void SplitHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Mid), 2, Qt::SolidLine, Qt::RoundCap));
    const int x = width() / 2;
    const int y = height() / 2;
    // The two strokes leave 40 pixels free around the middle, where the stretches of the layout
    // hold the swap button.
    painter.drawLine(x, y - 40, x, y - 20);
    painter.drawLine(x, y + 20, x, y + 40);
}

ContentArea::ContentArea(state::ProviderContainer& container, ScreenFactory factory, QWidget* parent)
    : QWidget(parent), container_(container), factory_(std::move(factory))
{
    setObjectName(QStringLiteral("contentArea"));
    handle_ = new SplitHandle(container_, this);
    handle_->hide();
    const auto refresh = [this](const auto&, const auto&) { sync(); };
    watches_.push_back(container_.listen(tabManagerProvider, refresh, false, this));
    watches_.push_back(container_.listen(currentPermissionsProvider, refresh, false, this));
    sync();
}

QWidget* ContentArea::screen(const QString& tabId) const
{
    const ui::TabFocus* f = frames_.value(tabId);
    // For an unknown tab kinds_.value() gives Screen, the enum's zero value, so the frame has to
    // be tested first.
    return f && kinds_.value(tabId) == ViewKind::Screen ? f->view() : nullptr;
}

void ContentArea::sync()
{
    // A screen may change the tabs while it is being built (renaming its own tab):
    // that change is taken in once the current pass is done.
    if (syncing_) {
        syncAgain_ = true;
        return;
    }
    syncing_ = true;
    // Several requests during one pass lead to a single further pass, which is enough because a
    // pass reads the whole state afresh.
    do {
        syncAgain_ = false;
        syncOnce();
    } while (syncAgain_);
    syncing_ = false;
}

void ContentArea::syncOnce()
{
    // A copy, not a reference: the factory called below may change the tabs while this list is
    // being walked.
    const TabManagerState state = container_.read(tabManagerProvider);
    const QSet<QString> keys = container_.read(currentPermissionsProvider);
    const auto areas = container_.read(areaRegistryProvider);
    QSet<QString> open;
    for (const AppTab& tab : state.tabs)
        open.insert(tab.id);
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (open.contains(it.key())) {
            ++it;
            continue;
        }
        // The key is needed here, so this comes before erase() makes the iterator's entry go away.
        kinds_.remove(it.key());
        ui::discardLater(it.value());
        it = frames_.erase(it);
    }
    for (const AppTab& tab : state.tabs) {
        ui::TabFocus* f = frames_.value(tab.id);
        if (!f) {
            f = new ui::TabFocus(tab.id, this);
            f->hide();
            frames_.insert(tab.id, f);
        }
        const bool permitted = navigation::maySee(areas->routes(), tab.path, keys);
        const auto kind = kinds_.constFind(tab.id);
        // Views are replaced only when the answer changes. A tab that loses its permission gets
        // the pane once; one that regains it has its screen built anew by the factory, not brought
        // back.
        if (!permitted && (kind == kinds_.constEnd() || *kind != ViewKind::NoAccess)) {
            f->setView(new NoAccessPane);
            kinds_.insert(tab.id, ViewKind::NoAccess);
        } else if (permitted && (kind == kinds_.constEnd() || *kind == ViewKind::NoAccess)) {
            QWidget* built = factory_(tab);
            // A route without a screen is recorded as Empty, so the factory is not asked again on
            // each later sync.
            kinds_.insert(tab.id, built ? ViewKind::Screen : ViewKind::Empty);
            f->setView(built ? built : new QWidget);
        }
        // In split view both visible tabs count as focused. Without a split the second comparison
        // is against an empty optional and is false.
        f->setFocused(tab.id == state.activeTabId || tab.id == state.splitTabId);
    }
    arrange();
}

void ContentArea::arrange()
{
    const TabManagerState& state = container_.read(tabManagerProvider);
    for (ui::TabFocus* f : std::as_const(frames_))
        f->hide();
    handle_->hide();
    if (state.tabs.isEmpty())
        return;
    const qsizetype found = state.indexOf(state.activeTabId);
    // An index of -1 is clamped to 0, so the first tab stands in for an active one that is not
    // found. The early return above matters here, as an empty list would make the upper bound -1.
    const AppTab& active = state.tabs[std::clamp<qsizetype>(found, 0, state.tabs.size() - 1)];
    if (!state.splitTabId) {
        ui::TabFocus* f = frames_.value(active.id);
        f->setGeometry(rect());
        f->show();
        return;
    }
    // The handle's width is taken from the right pane. At width 1000 and ratio 0.4 the left pane
    // is 400 wide, the handle covers 400 to 424 and the right pane starts at 424 with 576.
    const int leftWidth = int(width() * state.splitRatio);
    // A tab has one frame and cannot be in two places, so one that is both active and split is
    // placed on the right only.
    if (active.id != *state.splitTabId) {
        ui::TabFocus* left = frames_.value(active.id);
        left->setGeometry(0, 0, leftWidth, height());
        left->show();
    }
    handle_->setGeometry(leftWidth, 0, SplitHandle::kWidth, height());
    handle_->show();
    // Frames created after the handle lie above it in the stacking order until it is raised.
    handle_->raise();
    if (ui::TabFocus* right = frames_.value(*state.splitTabId)) {
        const int x = leftWidth + SplitHandle::kWidth;
        // With the handle pushed to the right edge, x passes the width, and the pane gets width 0
        // instead of a negative one.
        right->setGeometry(x, 0, std::max(0, width() - x), height());
        right->show();
    }
}

void ContentArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

} // namespace ravelin::shell
