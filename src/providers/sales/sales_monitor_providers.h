#pragma once

#include "state/notifier.h"
#include "state/provider.h"

#include <QStringList>

namespace ravelin {

// What the sales monitor's reminders have done: whether they are silenced and how
// many were given since the last silencing.
struct SalesMonitorState {
    bool remindersSilenced = false;
    int remindersGiven = 0;

    bool operator==(const SalesMonitorState&) const = default;
};

// The sales monitor. The shell silences its reminders whenever the orders or the
// sales monitor become the active tab.
class SalesMonitorNotifier : public state::Notifier<SalesMonitorState> {
    Q_OBJECT
public:
    SalesMonitorState build(state::Ref&) override { return {}; }
    void silenceReminders() { setState({true, 0}); }
};

extern const state::NotifierProvider<SalesMonitorNotifier> salesMonitorProvider;

// The number of sales alerts not yet dismissed: 0 until the monitor keeps alerts.
extern const state::Provider<int> unreadAlertCountProvider;

// The lines of the new-sale alert banner above the shell's content; empty (the banner
// takes no room) until the monitor keeps alerts.
extern const state::Provider<QStringList> salesAlertBannerProvider;

} // namespace ravelin
