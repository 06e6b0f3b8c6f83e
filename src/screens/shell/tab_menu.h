#pragma once

#include "providers/shell/tab_manager_provider.h"

#include <QList>
#include <QString>

namespace ravelin::shell {

// One entry of a tab chip's context menu: its value ("pin", "split", "swap",
// "unsplit", "close") and its text.
struct TabMenuEntry {
    QString value;
    QString text;
    bool operator==(const TabMenuEntry&) const = default;
};

// The entries offered for the tab in the given state, in menu order.
QList<TabMenuEntry> tabMenuEntries(const AppTab& tab, const TabManagerState& state);

// Carries out the entry's action on the tab.
void runTabMenuEntry(const QString& value, const QString& tabId, TabManagerNotifier& tabs);

} // namespace ravelin::shell
