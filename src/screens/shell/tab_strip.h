#pragma once

#include "state/subscription.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::shell {

class TabChip;

// The row of tab chips above the content: the tabs the current staff user may see,
// in strip order, scrolling sideways (also with the mouse wheel), the active tab's chip
// always scrolled into view; "All tabs" when compact with three or more chips and
// whenever the chips do not fit, "Open Dashboard", and the test-build badge. Dropping a
// dragged chip moves its tab to the place it was dropped.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(state::ProviderContainer& container, QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool isCompact() const { return compact_; }

    QList<TabChip*> chips() const { return chips_; }
    TabChip* chip(const QString& tabId) const;
    QToolButton* allTabsButton() const { return allTabs_; }
    QToolButton* newTabButton() const { return newTab_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Where a chip dropped at the point lands: the id of the visible tab whose place
    // it takes, or none to go last.
    std::optional<QString> dropTarget(const QString& draggedId, const QPoint& globalPosition) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    // "All tabs" for the width the chips have now, and the active chip in view.
    void fitToWidth();
    void revealActive();
    void onDropped(const QString& tabId, const QPoint& globalPosition);

    state::ProviderContainer& container_;
    bool compact_ = false;
    QScrollArea* scroll_ = nullptr;
    QWidget* row_ = nullptr;
    QHBoxLayout* rowLayout_ = nullptr;
    QToolButton* allTabs_ = nullptr;
    QToolButton* newTab_ = nullptr;
    QList<TabChip*> chips_;
    std::vector<state::Subscription> watches_;
};

} // namespace ravelin::shell
