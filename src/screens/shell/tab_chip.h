#pragma once

#include "models/app_tab.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class IconBadge;
}

namespace ravelin::shell {

// One tab of the strip: icon (with the tab's count), title, and a close button or,
// for a pinned tab, a pin. A tap activates the tab; a right click, or a long press on
// release, opens its menu; pressing and moving drags it (not in a compact strip).
class TabChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    TabChip(const AppTab& tab, bool active, bool split, bool compact, int height, state::ProviderContainer& container,
        QWidget* parent = nullptr);

    const AppTab& tab() const { return tab_; }
    bool isActive() const { return active_; }
    bool isSplit() const { return split_; }
    ui::IconBadge* icon() const { return icon_; }
    QLabel* titleLabel() const { return title_; }
    QToolButton* closeButton() const { return close_; }
    QWidget* pinIcon() const { return pin_; }

    // Opens the tab's menu at a point on the screen; it reads the tab state now.
    QMenu* openMenu(const QPoint& globalPosition);

signals:
    // A drag of this chip ended at a point on the screen.
    void dropped(const QString& tabId, const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elideTitle();

    AppTab tab_;
    bool active_;
    bool split_;
    bool compact_;
    state::ProviderContainer& container_;
    ui::IconBadge* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QWidget* pin_ = nullptr;
    QTimer longPress_;
    QPoint pressPosition_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool longPressed_ = false;
};

} // namespace ravelin::shell
