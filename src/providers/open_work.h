#pragma once

#include "models/operation_entry.h"
#include "providers/open_work_kinds.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// One unfinished operation as the open-work list shows it: its entry, with its frozen
// record, and what its kind is called.
struct OpenWork {
    OperationEntry entry;
    QString title;
};

// Every unfinished operation of the kinds the areas added, on this device's journal
// (with what a kind found again put back first), oldest first.
QList<OpenWork> openWorkOf(state::ProviderContainer& container);
// Finishes it, or gives it up for the reason given, as its kind does; a kind no area
// added fails with a readable message.
QCoro::Task<> finishOpenWork(state::ProviderContainer& container, OperationEntry entry);
QCoro::Task<> giveUpOpenWork(state::ProviderContainer& container, OperationEntry entry, QString why);

} // namespace ravelin
