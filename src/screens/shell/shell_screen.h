#pragma once

#include "state/subscription.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>

class QVariantAnimation;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {
class AreaRegistry;
}

namespace ravelin::navigation {
class Router;
}

namespace ravelin::ui {
class SalesAlertBanner;
}

namespace ravelin::shell {

class CompactRail;
class ContentArea;
class FullSidebar;
class SidebarControls;
class TabStrip;

// The frame of the signed-in application, for the routes of the application's
// registry (`areaRegistryProvider`): the side navigation at the left (the
// expanded sidebar or the icon rail, with their controls in a wide window; the rail
// alone below 600 pixels), and a column of the tab strip, the new-sale alert banner
// and the content area showing the tabs' screens. The router's location follows the
// active tab; a navigation to a shell route opens or focuses its tab. A change of the
// permissions moves the focus off a tab the user may no longer see, and turning
// bar-tab mode on keeps only its tabs.
class ShellScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 600;
    static constexpr int kExpandedWidth = 220;
    static constexpr int kCollapsedWidth = 64;
    static constexpr int kWidthAnimationMs = 150;

    ShellScreen(state::ProviderContainer& container, navigation::Router& router, QWidget* parent = nullptr);
    ~ShellScreen() override;

    // The router went to a shell route: open or focus its tab, unless it is the
    // active one.
    void showRoute(const QString& location);
    // Moves the router to the active tab's route.
    void followActiveTab();

    bool isWideLayout() const { return wide_; }
    QWidget* leftPanel() const { return leftPanel_; }
    SidebarControls* sidebarControls() const { return controls_; }
    FullSidebar* sidebar() const { return sidebar_; }
    CompactRail* rail() const { return rail_; }
    TabStrip* tabStrip() const { return strip_; }
    ContentArea* contentArea() const { return content_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Side { None, Expanded, CollapsedRail, NarrowRail };

    void updateLayout(bool animate);
    void refreshNavigation();
    // With a staff user selected, the active tab moves to one the keys let them see.
    void showAllowedTab(const QSet<QString>& keys);
    void onTabsChanged(const std::optional<QString>& previousActiveId);
    QWidget* buildScreen(const QString& path, const QString& tabId);

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    std::shared_ptr<const AreaRegistry> areas_;
    Side side_ = Side::None;
    bool wide_ = true;
    QWidget* leftPanel_ = nullptr;
    QVBoxLayout* leftLayout_ = nullptr;
    SidebarControls* controls_ = nullptr;
    FullSidebar* sidebar_ = nullptr;
    CompactRail* rail_ = nullptr;
    TabStrip* strip_ = nullptr;
    ui::SalesAlertBanner* banner_ = nullptr;
    ContentArea* content_ = nullptr;
    QVariantAnimation* widthAnimation_ = nullptr;
    QString activePath_;
    std::vector<state::Subscription> watches_;
};

} // namespace ravelin::shell
