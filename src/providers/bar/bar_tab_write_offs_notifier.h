#pragma once

#include "models/bar/bar_tab_write_off.h"
#include "providers/ordered_box_writer.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The stored write-offs, newest first, for the whole run: loaded when first used for
// a store, again when the store id changes and whenever reload() is asked. Before the
// list is read, the write-offs this device closed a tab for but could not store yet
// are stored; one that fails again stays kept for the next load.
class BarTabWriteOffsNotifier : public state::AsyncNotifier<QList<BarTabWriteOff>> {
    Q_OBJECT
public:
    BarTabWriteOffsNotifier();
    ~BarTabWriteOffsNotifier() override;

    void reload();

    // Opens a new tab with the write-off's name and lines (product lines at the store's
    // price now, a custom line as units of one at its stored price) in one creation,
    // then marks the write-off reinstated, here and in the store. Refused for a
    // write-off already reinstated or being reinstated; a tab made for it whose mark
    // failed is not made again by a second attempt.
    QCoro::Task<> reinstate(QString id);

    // Waits until every box write asked for so far is done.
    void waitForSaves() { writer_.waitForDone(); }

protected:
    QCoro::Task<QList<BarTabWriteOff>> load(state::Ref& ref) override;

private:
    state::ProviderContainer* container_ = nullptr;
    OrderedBoxWriter writer_;
    QSet<QString> reinstating_;
};

extern const state::NotifierProvider<BarTabWriteOffsNotifier> barTabWriteOffsProvider;

} // namespace ravelin
