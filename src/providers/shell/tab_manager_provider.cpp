/*
 * Keeps the shell's tab strip, its active tab and its split pane, and restores the strip at start
 * from a stored box. An operation copies the current state, edits the copy and passes it to
 * replace, which publishes it and queues a save if something changed. Writes run on a single
 * worker thread, and their results come back to the notifier's thread for logging or for pushing
 * the pinned tabs. The container pointer is set in build, so build must run before any operation
 * that reads settings, routes or the box.
 */
#include "providers/shell/tab_manager_provider.h"

#include "navigation/route_table.h"
#include "navigation/router_redirect.h"
#include "platform/box_store.h"
#include "platform/crash_log.h"
#include "platform/preferences.h"
#include "providers/area_registry.h"
#include "providers/config_push_hook.h"
#include "providers/shell/shell_settings.h"
#include "providers/platform_providers.h"

#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>

namespace ravelin {

namespace {

const QString kSaveSource = QStringLiteral("tab-prefs");

// Pinned tabs first, each group in its order.
QList<AppTab> grouped(const QList<AppTab>& tabs)
{
    QList<AppTab> result;
    result.reserve(tabs.size());
    // Two passes keep the order inside each group: a, B pinned, c, D pinned becomes B, D, a, c.
    for (const AppTab& tab : tabs) {
        if (tab.isPinned)
            result.append(tab);
    }
    for (const AppTab& tab : tabs) {
        if (!tab.isPinned)
            result.append(tab);
    }
    return result;
}

// A value that is not a string reads as empty text, which startState treats as nothing stored.
QString storedText(const platform::Box& box, const QString& key)
{
    const QVariant value = box.get(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

const state::Provider<std::shared_ptr<TabLookupHook>> tabLookupHookProvider(
    QStringLiteral("tabLookupHookProvider"), [](state::Ref&) { return std::make_shared<TabLookupHook>(); });

const state::NotifierProvider<TabManagerNotifier> tabManagerProvider(QStringLiteral("tabManagerProvider"));

qsizetype TabManagerState::indexOf(const QString& tabId) const
{
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs[i].id == tabId)
            return i;
    }
    return -1;
}

const AppTab* TabManagerState::tab(const QString& tabId) const
{
    const qsizetype i = indexOf(tabId);
    return i < 0 ? nullptr : &tabs[i];
}

QString TabManagerState::activePath() const
{
    const AppTab* active = activeTab();
    return active ? active->path : QString();
}

int TabManagerState::pinnedCount() const
{
    return int(std::count_if(tabs.begin(), tabs.end(), [](const AppTab& t) { return t.isPinned; }));
}

// With more than one thread, an older tab list could be written after a newer one and win.
TabManagerNotifier::TabManagerNotifier() { writer_.setMaxThreadCount(1); }

// Queued writes finish before the notifier goes, so the last change still reaches the box.
TabManagerNotifier::~TabManagerNotifier() { writer_.waitForDone(); }

bool TabManagerNotifier::keptInBarTabMode(const QString& path) const
{
    return container_->read(areaRegistryProvider)->routes().inBarTabMode(path);
}

QString TabManagerNotifier::titleFromPath(const QString& path)
{
    if (path == navigation::kHomePath)
        return QStringLiteral("Dashboard");
    // Only the last segment counts, so "/open-work" becomes "Open Work". A path without segments
    // is used whole, and empty words from doubled hyphens are skipped because they have no first
    // letter.
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? path : pieces.last();
    QStringList words = last.split(u'-');
    for (QString& word : words) {
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(u' ');
}

TabManagerState TabManagerNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    // The hook object itself is shared, so a lookup placed in it later is used by the next call.
    hook_ = ref.read(tabLookupHookProvider);
    return startState();
}

bool TabManagerNotifier::barTabMode() const
{
    // The setting shows its default until its stored value has loaded; the stored
    // value is what counts from the first moment.
    const auto& setting = container_->notifier(barTabModeProvider);
    return container_->read(preferencesProvider)->getBool(setting.key()).value_or(setting.state());
}

std::optional<std::pair<QString, QString>> TabManagerNotifier::lookup(const QString& path) const
{
    if (!hook_ || !hook_->lookup)
        return std::nullopt;
    return hook_->lookup(path);
}

// Repairs a loaded list before it becomes state: icons follow the current lookup, routes that
// reopen elsewhere are redirected, duplicates go and pinned tabs move to the front. Stored titles
// stay unless the tab is redirected to a known route.
QList<AppTab> TabManagerNotifier::restored(QList<AppTab> tabs) const
{
    const std::shared_ptr<const AreaRegistry> registry = container_->read(areaRegistryProvider);
    const navigation::RouteTable& routes = registry->routes();
    QList<AppTab> result;
    QSet<QString> paths;
    QSet<QString> ids;
    for (AppTab& tab : tabs) {
        if (const auto found = lookup(tab.path))
            tab.icon = found->second;
        // The redirect comes before the duplicate check, so two detail tabs that reopen as the
        // same list collapse into the first of them.
        if (const navigation::RouteSpec* route = routes.find(tab.path); route && !route->reopensAs.isEmpty()) {
            tab.path = route->reopensAs;
            if (const navigation::RouteSpec* reopened = routes.find(tab.path))
                tab.title = reopened->title;
        }
        // One tab per path, and a tab's id names one tab only.
        if (paths.contains(tab.path) || ids.contains(tab.id))
            continue;
        paths.insert(tab.path);
        ids.insert(tab.id);
        result.append(std::move(tab));
    }
    return grouped(result);
}

// Tries the saved open tabs first, then the pinned tabs, then a single dashboard tab, so the strip
// is not empty at start.
TabManagerState TabManagerNotifier::startState()
{
    QString openText;
    QString activeId;
    QString pinnedText;
    if (platform::BoxStore* boxes = container_->read(boxStoreProvider)) {
        try {
            const platform::Box box = boxes->box(kBox);
            openText = storedText(box, kOpenTabsKey);
            activeId = storedText(box, kActiveTabKey);
            pinnedText = storedText(box, kPinnedTabsKey);
        } catch (const platform::BoxError& e) {
            // A failed read is logged and start goes on with the texts read before it; the others
            // stay empty.
            platform::CrashLog::record(errorMessage(e), QString(), kSaveSource);
        }
    }
    TabManagerState state;
    if (!openText.isEmpty()) {
        QList<AppTab> tabs = restored(AppTab::listFromJson(openText));
        if (barTabMode())
            tabs.removeIf([this](const AppTab& t) { return !keptInBarTabMode(t.path); });
        if (!tabs.isEmpty()) {
            state.tabs = tabs;
            // The saved active tab may have been dropped as a duplicate or by bar-tab mode, so its
            // id is checked against the remaining tabs and the first one stands in for it.
            state.activeTabId = state.indexOf(activeId) >= 0 ? activeId : tabs.first().id;
            return state;
        }
    }
    state.tabs = restored(AppTab::listFromJson(pinnedText));
    if (state.tabs.isEmpty())
        state.tabs.append(AppTab::create(QStringLiteral("dashboard"), navigation::kHomePath, QStringLiteral("Dashboard")));
    state.activeTabId = state.tabs.first().id;
    return state;
}

// The one way operations change the state. An equal state returns early, so focusing the tab that
// is already active neither notifies nor writes.
void TabManagerNotifier::replace(TabManagerState next)
{
    if (next == state())
        return;
    setState(std::move(next));
    // The argument has been moved from by now, so the save reads the published state.
    save(state());
}

void TabManagerNotifier::save(const TabManagerState& s)
{
    platform::BoxStore* boxes = container_->read(boxStoreProvider);
    if (!boxes)
        return;
    // The texts are made here and captured by value, so the worker thread does not touch the live
    // state. Exceptions are returned as text, and an empty result means success.
    auto write = [box = boxes->box(kBox), open = AppTab::listToJson(s.tabs), active = s.activeTabId]() mutable {
        try {
            box.put(kOpenTabsKey, open);
            // If this write fails after the one above, the new list is stored with the old active
            // id, which startState checks when it loads.
            box.put(kActiveTabKey, active);
            return QString();
        } catch (...) {
            return errorMessage(std::current_exception());
        }
    };
    // Passing this as the context runs the continuation on the notifier's thread, and not at all
    // once the notifier is destroyed.
    QtConcurrent::run(&writer_, std::move(write)).then(this, [](const QString& failure) {
        if (!failure.isEmpty())
            platform::CrashLog::record(failure, QString(), kSaveSource);
    });
}

// Reads the pinned tabs from the published state, so callers must run replace first.
void TabManagerNotifier::savePinned()
{
    platform::BoxStore* boxes = container_->read(boxStoreProvider);
    if (!boxes)
        return;
    QList<AppTab> pinned;
    for (const AppTab& tab : state().tabs) {
        if (tab.isPinned)
            pinned.append(tab);
    }
    const QString text = AppTab::listToJson(pinned);
    auto write = [box = boxes->box(kBox), text]() mutable {
        try {
            box.put(kPinnedTabsKey, text);
            return QString();
        } catch (...) {
            return errorMessage(std::current_exception());
        }
    };
    QtConcurrent::run(&writer_, std::move(write)).then(this, [this, text](const QString& failure) {
        if (!failure.isEmpty()) {
            platform::CrashLog::record(failure, QString(), kSaveSource);
            return;
        }
        // Reached only after the write succeeded, and with the very text that was written, so the
        // box and the push agree.
        container_->read(configPushHookProvider)->pushPinnedTabs(text);
    });
}

void TabManagerNotifier::waitForSaves() { writer_.waitForDone(); }

// Focuses the first tab with the same path or appends a new one. In bar-tab mode a route that is
// not kept is ignored without a message.
void TabManagerNotifier::openOrFocus(
    const QString& path, std::optional<QString> title, std::optional<QString> icon, bool forceNew)
{
    if (barTabMode() && !keptInBarTabMode(path))
        return;
    TabManagerState next = state();
    // forceNew permits a second tab on a path, except for the home path, which is focused if it is
    // already open.
    if (!forceNew || path == navigation::kHomePath) {
        for (const AppTab& tab : next.tabs) {
            if (tab.path == path) {
                next.activeTabId = tab.id;
                replace(std::move(next));
                return;
            }
        }
    }
    const auto found = lookup(path);
    // An explicit title or icon wins over the lookup. Without either, the page icon and a title
    // derived from the path are used.
    AppTab tab = AppTab::create(icon ? *icon : found ? found->second : AppTab::kPageIcon, path,
        title ? *title : found ? found->first : titleFromPath(path));
    next.activeTabId = tab.id;
    next.tabs.append(std::move(tab));
    replace(std::move(next));
}

void TabManagerNotifier::activateTab(const QString& tabId)
{
    if (!state().tab(tabId))
        return;
    TabManagerState next = state();
    next.activeTabId = tabId;
    replace(std::move(next));
}

// The id is taken by value because the coroutine can outlive the caller's string while the guard
// is waiting.
QCoro::Task<> TabManagerNotifier::closeTab(QString tabId)
{
    const AppTab* tab = state().tab(tabId);
    if (!tab || tab->isPinned)
        co_return;
    // The guard is copied out of the hash, so replacing or clearing the entry during the wait does
    // not destroy the running function.
    if (const CloseGuard guard = canClose_.value(tabId)) {
        QPointer<TabManagerNotifier> self(this);
        const bool allowed = co_await guard();
        // The notifier may be gone after the wait, so self is tested before any member is used.
        if (!self || !allowed)
            co_return;
    }
    // Other operations may have run while the guard was asked.
    TabManagerState next = state();
    // The index is looked up afresh, and the pin and last-tab rules are tested on the new state,
    // since the tab may have moved, been pinned or been left alone in the strip.
    const qsizetype index = next.indexOf(tabId);
    if (index < 0 || next.tabs[index].isPinned || next.tabs.size() == 1)
        co_return;
    next.tabs.removeAt(index);
    // The left neighbour takes over: closing index 2 of four activates index 1. Closing index 0
    // gives -1, which is clamped to 0, the tab that moved into its place.
    if (next.activeTabId == tabId)
        next.activeTabId = next.tabs[std::clamp<qsizetype>(index - 1, 0, next.tabs.size() - 1)].id;
    if (next.splitTabId == tabId)
        next.splitTabId.reset();
    // The guard is dropped only once the tab really goes; a refused close keeps it for the next
    // try.
    canClose_.remove(tabId);
    replace(std::move(next));
}

void TabManagerNotifier::renameTab(const QString& tabId, const QString& title)
{
    TabManagerState next = state();
    const qsizetype index = next.indexOf(tabId);
    if (index < 0)
        return;
    next.tabs[index].title = title;
    replace(std::move(next));
}

void TabManagerNotifier::togglePin(const QString& tabId)
{
    TabManagerState next = state();
    const qsizetype index = next.indexOf(tabId);
    if (index < 0)
        return;
    next.tabs[index].isPinned = !next.tabs[index].isPinned;
    // Regrouping puts a newly pinned tab last among the pinned ones, and a newly unpinned tab
    // first among the rest.
    next.tabs = grouped(next.tabs);
    replace(std::move(next));
    savePinned();
}

void TabManagerNotifier::reorderTab(qsizetype from, qsizetype to)
{
    TabManagerState next = state();
    if (from < 0 || from >= next.tabs.size())
        return;
    const bool pinned = next.tabs[from].isPinned;
    const qsizetype pinnedCount = next.pinnedCount();
    const qsizetype low = pinned ? 0 : pinnedCount;
    const qsizetype high = pinned ? pinnedCount - 1 : next.tabs.size() - 1;
    // A tab cannot leave its group. With two pinned tabs of five, moving index 0 to 4 lands on 1,
    // and moving index 4 to 0 lands on 2.
    to = std::clamp(to, low, high);
    if (to == from)
        return;
    next.tabs.move(from, to);
    replace(std::move(next));
    // Moving an unpinned tab leaves the pinned list as it was, so only a pinned move needs this
    // save.
    if (pinned)
        savePinned();
}

void TabManagerNotifier::reorderTabByIds(const QString& draggedId, const std::optional<QString>& targetId)
{
    const qsizetype from = state().indexOf(draggedId);
    if (from < 0)
        return;
    // No target means the end of the strip, which reorderTab narrows to the end of the tab's own
    // group. An unknown target gives -1 and is rejected below.
    const qsizetype to = targetId ? state().indexOf(*targetId) : state().tabs.size() - 1;
    if (to < 0 || to == from)
        return;
    reorderTab(from, to);
}

void TabManagerNotifier::openSplit(const QString& tabId)
{
    const AppTab* tab = state().tab(tabId);
    if (!tab)
        return;
    if (tabId != state().activeTabId) {
        TabManagerState next = state();
        next.splitTabId = tabId;
        replace(std::move(next));
        return;
    }
    // One screen cannot fill both panes: the split pane shows a copy of the tab.
    const AppTab original = *tab;
    // The arguments come from a copy because tab points into the state that this call replaces.
    openOrFocus(original.path, original.title, original.icon, true);
    TabManagerState next = state();
    next.splitTabId = next.tabs.last().id;
    next.activeTabId = original.id;
    replace(std::move(next));
}

void TabManagerNotifier::closeSplit()
{
    if (!state().splitTabId)
        return;
    TabManagerState next = state();
    next.splitTabId.reset();
    replace(std::move(next));
}

void TabManagerNotifier::swapSplit()
{
    if (!state().splitTabId)
        return;
    TabManagerState next = state();
    // Only the two ids change places; the strip order and the ratio stay.
    std::swap(next.activeTabId, *next.splitTabId);
    replace(std::move(next));
}

void TabManagerNotifier::setSplitRatio(double ratio)
{
    TabManagerState next = state();
    // Both panes keep at least a fifth of the width: 0.05 becomes 0.2 and 0.95 becomes 0.8.
    next.splitRatio = std::clamp(ratio, 0.2, 0.8);
    replace(std::move(next));
}

void TabManagerNotifier::enforceBarTabMode()
{
    TabManagerState next = state();
    next.tabs.removeIf([this](const AppTab& t) { return !keptInBarTabMode(t.path); });
    // An empty result is not published, because the state must hold at least one tab.
    if (!next.tabs.isEmpty()) {
        if (next.indexOf(next.activeTabId) < 0)
            next.activeTabId = next.tabs.first().id;
        next.splitTabId.reset();
        replace(std::move(next));
    }
    // Reached whether or not tabs remained. A declared home is requested through openOrFocus;
    // without one, the choice above stands.
    const QString home = container_->read(areaRegistryProvider)->routes().barTabModeHome();
    if (!home.isEmpty())
        openOrFocus(home);
}

void TabManagerNotifier::ensureActiveAllowed(const std::function<bool(const QString&)>& allowed)
{
    if (allowed(state().activePath()))
        return;
    for (const AppTab& tab : state().tabs) {
        if (allowed(tab.path)) {
            activateTab(tab.id);
            // The loop must end here, since the activation replaces the state it is walking
            // through.
            return;
        }
    }
    openOrFocus(navigation::kHomePath);
}

} // namespace ravelin
