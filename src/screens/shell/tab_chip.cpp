/*
 * Draws one tab and turns raw mouse input into a tap, a long press or a drag. The constructor
 * copies the tab and fixes the look and width, so a changed tab needs a new chip. Press, move and
 * release share three flags and a timer; the release handler decides which gesture took place.
 * Taps and menu actions go to the tab manager, while a finished drag is only announced through
 * dropped(), leaving the new position to the receiver.
 */
#include "screens/shell/tab_chip.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/shell/nav_badges.h"
#include "screens/shell/tab_menu.h"
#include "state/provider_container.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace ravelin::shell {

TabChip::TabChip(const AppTab& tab, bool active, bool split, bool compact, int height,
    state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), tab_(tab), active_(active), split_(split), compact_(compact), container_(container)
{
    setObjectName(QStringLiteral("tabChip"));
    setFixedHeight(height);
    // The range is 80 to 200 pixels normally; compact chips may shrink to 40, but the active one
    // keeps at least 72 so that some of its title can show.
    setMinimumWidth(compact ? (active ? 72 : 40) : 80);
    setMaximumWidth(compact ? 120 : 200);
    auto* layout = new QHBoxLayout(this);
    const int padding = compact ? 5 : 8;
    layout->setContentsMargins(padding, 0, padding, 0);
    layout->setSpacing(0);

    const QColor primary = palette().color(QPalette::Highlight);
    const QColor variant = palette().color(QPalette::PlaceholderText);
    icon_ = new ui::IconBadge(this);
    icon_->setIconName(tab.icon);
    icon_->setIconSize(13);
    icon_->setColor(active ? primary : variant);
    followCount(icon_, tab.path, navigation::BadgePlace::TabStrip, container_);
    layout->addWidget(icon_);
    layout->addSpacing(5);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("tabTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setMinimumWidth(0);
    // With an ignored width hint the label takes whatever room is left, so replacing its text by
    // an elided one does not change the layout and cause another resize.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont f = title_->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    f.setWeight(active ? QFont::DemiBold : QFont::Normal);
    title_->setFont(f);
    QPalette p = title_->palette();
    p.setColor(QPalette::WindowText, active ? palette().color(QPalette::WindowText) : variant);
    title_->setPalette(p);
    title_->setText(tab.title);
    // The filter reports the label's own resizes, which is when elideTitle() has a real width to
    // work with.
    title_->installEventFilter(this);
    layout->addWidget(title_, 1);
    layout->addSpacing(4);

    // A chip gets either a pin or a close button; the other pointer stays null, and so does what
    // its accessor returns.
    if (tab.isPinned) {
        auto* pin = new ui::IconBadge(this);
        pin->setObjectName(QStringLiteral("pinIcon"));
        pin->setIconName(QStringLiteral("push_pin"));
        pin->setIconSize(11);
        pin->setColor(primary);
        pin_ = pin;
        layout->addWidget(pin_);
    } else {
        close_ = new QToolButton(this);
        close_->setObjectName(QStringLiteral("closeTab"));
        close_->setAutoRaise(true);
        close_->setIcon(ui::materialIcon(QStringLiteral("close"), variant, 11));
        close_->setIconSize(QSize(11, 11));
        close_->setFixedSize(15, 15);
        close_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; border-radius: 7px; }"
                                             " QToolButton:pressed { background: palette(mid); }"));
        connect(close_, &QToolButton::clicked, this, [this] {
            platform::startDetached(
                container_.notifier(tabManagerProvider).closeTab(tab_.id), QStringLiteral("close-tab"));
        });
        layout->addWidget(close_);
    }
    const QWidget* trailing = pin_ ? pin_ : close_;
    // Adds up paddings, gaps and contents, measuring the full title in the font set above.
    // Normally the fixed parts are 16 + 5 + 4 + 2 = 27; with a 13 pixel icon, a 60 pixel title and
    // a 15 pixel trailing widget the sum is 115, which lies within 80 to 200 and is kept.
    const int natural = padding * 2 + icon_->sizeHint().width() + 5
        + title_->fontMetrics().horizontalAdvance(tab.title) + 4 + trailing->sizeHint().width() + 2;
    resize(std::clamp(natural, minimumWidth(), maximumWidth()), height);
    // Freezes the clamped width, so the row layout can neither stretch nor squeeze the chip.
    setFixedWidth(width());
    longPress_.setSingleShot(true);
    longPress_.setInterval(kLongPressMs);
    // The timer only records that the press was long; the menu waits for the release, so a drag
    // can still begin after the 500 ms.
    connect(&longPress_, &QTimer::timeout, this, [this] { longPressed_ = true; });
}

QMenu* TabChip::openMenu(const QPoint& globalPosition)
{
    auto& tabs = container_.notifier(tabManagerProvider);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("tabMenu"));
    // The menu deletes itself on closing, so the returned pointer must not be kept beyond that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px; }"));
    for (const TabMenuEntry& entry : tabMenuEntries(tab_, tabs.state())) {
        QAction* action = menu->addAction(entry.text);
        action->setData(entry.value);
        // Value and id are copied into the lambda, since the entry is a loop temporary that is
        // gone when the action fires.
        connect(action, &QAction::triggered, this, [&tabs, value = entry.value, id = tab_.id] {
            runTabMenuEntry(value, id, tabs);
        });
    }
    // popup() returns at once, so the caller gets a menu that is still open.
    menu->popup(globalPosition);
    return menu;
}

void TabChip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    dragging_ = false;
    longPressed_ = false;
    pressPosition_ = event->position().toPoint();
    longPress_.start();
}

void TabChip::mouseMoveEvent(QMouseEvent* event)
{
    // Compact chips never start a drag, so there a moved press still ends as a tap or a long
    // press.
    if (!pressed_ || compact_ || dragging_)
        return;
    // The threshold keeps a shaky click from becoming a drag: with a start distance of 10, a move
    // of 6 across and 5 down (11) starts one, 4 and 5 (9) does not.
    if ((event->position().toPoint() - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        longPress_.stop();
        setCursor(Qt::ClosedHandCursor);
    }
}

void TabChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    longPress_.stop();
    // Dragging is tested first, so holding for longer than the long-press time and then moving
    // counts as a drop, not as a menu request.
    if (dragging_) {
        dragging_ = false;
        unsetCursor();
        emit dropped(tab_.id, event->globalPosition().toPoint());
    } else if (longPressed_) {
        openMenu(event->globalPosition().toPoint());
    } else if (rect().contains(event->position().toPoint())) {
        container_.notifier(tabManagerProvider).activateTab(tab_.id);
    }
}

void TabChip::contextMenuEvent(QContextMenuEvent* event) { openMenu(event->globalPos()); }

bool TabChip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == title_ && event->type() == QEvent::Resize)
        elideTitle();
    return QWidget::eventFilter(watched, event);
}

void TabChip::elideTitle()
{
    // Elides from the stored full title, not from the label's text, so the title grows back when
    // the label widens.
    title_->setText(title_->fontMetrics().elidedText(tab_.title, Qt::ElideRight, std::max(0, title_->width())));
}

void TabChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor background = palette().color(QPalette::Window);
    // Active wins over split, so a tab that is both gets the plain base colour.
    if (active_) {
        background = palette().color(QPalette::Base);
    } else if (split_) {
        background = palette().color(QPalette::Link);
        background.setAlphaF(0.15);
    }
    painter.fillRect(rect(), background);
    if (active_)
        painter.fillRect(0, height() - 2, width(), 2, palette().color(QPalette::Highlight));
    // Drawn last, so the divider stays unbroken through the active underline.
    painter.fillRect(width() - 1, 0, 1, height(), palette().color(QPalette::Midlight));
}

} // namespace ravelin::shell
