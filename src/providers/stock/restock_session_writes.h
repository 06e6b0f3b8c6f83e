#pragma once

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

// A full save of the restock screen: the session document and the local draft, each
// written whatever becomes of the other; fails when either fails (the store's failure
// first). The document is replaced only while it is as read just before, so that a
// picking list writing figures on another device meanwhile is read again: the lines
// not in changedHere (changed by this screen since its last save) keep the stored
// `quantity` and `foundStock`. Gives the map written.
QCoro::Task<QVariantMap> persistRestockSession(
    state::ProviderContainer& container, QVariantMap data, QSet<QString> changedHere);

// The since-date picked on this device: only its fields are written (sinceDateFields),
// so the lines and figures other devices keep in the document stay.
QCoro::Task<> writeRestockSinceDate(state::ProviderContainer& container, QVariantMap fields);

// After a completed transfer or a discarded restore: the document and the draft go;
// failures are ignored.
QCoro::Task<> dropRestockSession(state::ProviderContainer& container);

} // namespace ravelin::restock
