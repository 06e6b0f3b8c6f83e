/*
 * Decides which actions a tab's menu offers and maps a chosen action back to a tab manager call.
 * The value strings link the two functions, so a value added or renamed in one must be matched in
 * the other.
 */
#include "screens/shell/tab_menu.h"

#include "platform/detached_task.h"

namespace ravelin::shell {

QList<TabMenuEntry> tabMenuEntries(const AppTab& tab, const TabManagerState& state)
{
    QList<TabMenuEntry> entries;
    entries.append({QStringLiteral("pin"),
        tab.isPinned ? QStringLiteral("Unpin tab") : QStringLiteral("Pin tab (auto-open on start)")});
    // Without a split a tab offers "split". With one, the split tab offers "swap" and "unsplit",
    // and other tabs offer "split" and "swap". Pinned tabs lack "close" in each case.
    const bool split = state.splitTabId.has_value();
    const bool isSplitTab = split && *state.splitTabId == tab.id;
    if (!split)
        entries.append({QStringLiteral("split"), QStringLiteral("Open in split pane")});
    else if (!isSplitTab)
        entries.append({QStringLiteral("split"), QStringLiteral("Show in split pane")});
    if (split)
        entries.append({QStringLiteral("swap"), QStringLiteral("Swap sides")});
    if (isSplitTab)
        entries.append({QStringLiteral("unsplit"), QStringLiteral("Close split pane")});
    if (!tab.isPinned)
        entries.append({QStringLiteral("close"), QStringLiteral("Close tab")});
    return entries;
}

// Swap and unsplit act on the split as a whole and ignore the tab id. An unknown value does
// nothing.
void runTabMenuEntry(const QString& value, const QString& tabId, TabManagerNotifier& tabs)
{
    if (value == QLatin1String("pin"))
        tabs.togglePin(tabId);
    else if (value == QLatin1String("split"))
        tabs.openSplit(tabId);
    else if (value == QLatin1String("swap"))
        tabs.swapSplit();
    else if (value == QLatin1String("unsplit"))
        tabs.closeSplit();
    else if (value == QLatin1String("close"))
        platform::startDetached(tabs.closeTab(tabId), QStringLiteral("close-tab"));
}

} // namespace ravelin::shell
