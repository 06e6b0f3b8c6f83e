#pragma once

#include "models/app_tab.h"
#include "state/subscription.h"

#include <QHash>
#include <QWidget>

#include <functional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class TabFocus;
}

namespace ravelin::shell {

// The divider of the split view: dragging it sets the split ratio, its button swaps
// the panes.
class SplitHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 24;
    explicit SplitHandle(state::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dragTo(const QPointF& globalPosition);

    state::ProviderContainer& container_;
};

// Shows the screen of the active tab, or two tabs side by side in split view. Every
// open tab's view stays built, with its state, while its tab is open and permitted;
// a tab the user may not see shows the "No access" pane and its screen is not built.
class ContentArea : public QWidget {
    Q_OBJECT
public:
    // Builds a tab's screen; null when its route has no screen (an empty view shows).
    using ScreenFactory = std::function<QWidget*(const AppTab& tab)>;

    ContentArea(state::ProviderContainer& container, ScreenFactory factory, QWidget* parent = nullptr);

    ui::TabFocus* frame(const QString& tabId) const { return frames_.value(tabId); }
    // The screen built for the tab, or null (not built, not permitted, or no screen).
    QWidget* screen(const QString& tabId) const;
    SplitHandle* splitHandle() const { return handle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class ViewKind { Screen, Empty, NoAccess };
    void sync();
    void syncOnce();
    void arrange();

    state::ProviderContainer& container_;
    ScreenFactory factory_;
    QHash<QString, ui::TabFocus*> frames_;
    QHash<QString, ViewKind> kinds_;
    SplitHandle* handle_ = nullptr;
    bool syncing_ = false;
    bool syncAgain_ = false;
    std::vector<state::Subscription> watches_;
};

} // namespace ravelin::shell
