#pragma once

#include "platform/error.h"

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

// What staff are told when the restock they hold was submitted or discarded on another
// device.
inline const QString kRestockGoneElsewhere = QStringLiteral("This restock was submitted or discarded on another device");

// A save of a restock whose session has gone (submitted or discarded on another device):
// nothing was written.
class RestockSessionGone : public Error {
public:
    RestockSessionGone() : Error(kRestockGoneElsewhere) {}
};

// Whether the stored session (none: deleted) no longer holds a restock this device may
// go on with: gone, or its transfer done by another device.
bool restockGoneFor(const std::optional<QVariantMap>& session, const QString& deviceId);

// A full save of the restock screen: the session document and the local draft, each
// written whatever becomes of the other; fails when either fails (the store's failure
// first). The document is replaced only while it is as read just before, so that a
// picking list writing figures on another device meanwhile is read again: the lines
// not in changedHere (changed by this screen since its last save) keep the stored
// `quantity` and `foundStock`, and a `submission` claim stays. With continuing (the
// list is one the session held), a session that is gone or whose transfer is done is
// never written again: RestockSessionGone, and the draft is cleared. Gives the map
// written.
QCoro::Task<QVariantMap> persistRestockSession(
    state::ProviderContainer& container, QVariantMap data, QSet<QString> changedHere, bool continuing = false);

// The since-date picked on this device: only its fields are written (sinceDateFields),
// so the lines and figures other devices keep in the document stay.
QCoro::Task<> writeRestockSinceDate(state::ProviderContainer& container, QVariantMap fields);

// After a completed transfer or a discarded restore: the document and the draft go; a
// failure to clear the document is reported.
QCoro::Task<> dropRestockSession(state::ProviderContainer& container);

} // namespace ravelin::restock
