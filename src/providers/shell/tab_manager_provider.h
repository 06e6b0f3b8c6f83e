#pragma once

#include "models/app_tab.h"
#include "providers/mirrored_keys.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The open tabs of the shell: strip order, the tab in the main pane, the tab in the
// split pane and the share of the width the main pane takes. Every operation keeps
// the tabs non-empty, the active and split ids naming open tabs, and the pinned tabs
// as one group at the front.
struct TabManagerState {
    QList<AppTab> tabs;
    QString activeTabId;
    std::optional<QString> splitTabId;
    double splitRatio = 0.5;

    bool operator==(const TabManagerState&) const = default;

    qsizetype indexOf(const QString& tabId) const;
    const AppTab* tab(const QString& tabId) const;
    const AppTab* activeTab() const { return tab(activeTabId); }
    QString activePath() const;
    int pinnedCount() const;
};

// The title and Material icon name of a route.
using TabLookup = std::function<std::pair<QString, QString>(const QString& path)>;

// Where start-up installs the screen registry's lookup of titles and icons; empty
// until then, and the tab manager then derives titles from the routes.
struct TabLookupHook {
    TabLookup lookup;
};

extern const state::Provider<std::shared_ptr<TabLookupHook>> tabLookupHookProvider;

// The one source of truth for the shell's tabs. Each change of the state is saved to
// the box "tab_prefs" ("open_tabs", then "active_tab") on a writer thread of its own,
// in order; pin changes also save "pinned_tabs" and then hand that text to the store
// configuration. The split view is not saved.
class TabManagerNotifier : public state::Notifier<TabManagerState> {
    Q_OBJECT
public:
    static inline const QString& kBox = mirrored_keys::kTabsBox;
    static inline const QString& kOpenTabsKey = mirrored_keys::kOpenTabs;
    static inline const QString& kActiveTabKey = mirrored_keys::kActiveTab;
    static inline const QString& kPinnedTabsKey = mirrored_keys::kPinnedTabs;

    // Answers whether the tab may close; anything but true keeps it open.
    using CloseGuard = std::function<QCoro::Task<bool>()>;

    TabManagerNotifier();
    ~TabManagerNotifier() override;

    TabManagerState build(state::Ref& ref) override;

    // The title of a route when no lookup is installed: "Sales History" for
    // "/finance/sales-history".
    static QString titleFromPath(const QString& path);

    void openOrFocus(const QString& path, std::optional<QString> title = std::nullopt,
        std::optional<QString> icon = std::nullopt, bool forceNew = false);
    void activateTab(const QString& tabId);
    // Closes the tab unless it is pinned, the last one, or its guard refuses.
    QCoro::Task<> closeTab(QString tabId);
    void renameTab(const QString& tabId, const QString& title);
    void togglePin(const QString& tabId);
    void reorderTab(qsizetype from, qsizetype to);
    void reorderTabByIds(const QString& draggedId, const std::optional<QString>& targetId);
    void openSplit(const QString& tabId);
    void closeSplit();
    void swapSplit();
    void setSplitRatio(double ratio);
    void enforceBarTabMode();
    void ensureActiveAllowed(const std::function<bool(const QString&)>& allowed);

    void setCanClose(const QString& tabId, CloseGuard guard) { canClose_.insert(tabId, std::move(guard)); }
    void clearCanClose(const QString& tabId) { canClose_.remove(tabId); }
    bool hasCloseGuard(const QString& tabId) const { return canClose_.contains(tabId); }

    // Waits until every save started so far has been written.
    void waitForSaves();

private:
    bool barTabMode() const;
    // Whether bar-tab mode keeps a tab of the route (the areas' declarations say which).
    bool keptInBarTabMode(const QString& path) const;
    std::optional<std::pair<QString, QString>> lookup(const QString& path) const;
    QList<AppTab> restored(QList<AppTab> tabs) const;
    TabManagerState startState();
    void replace(TabManagerState next);
    void save(const TabManagerState& state);
    void savePinned();

    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<TabLookupHook> hook_;
    QHash<QString, CloseGuard> canClose_;
    QThreadPool writer_;
};

extern const state::NotifierProvider<TabManagerNotifier> tabManagerProvider;

} // namespace ravelin
