#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::platform {

// Whether a secret service can answer in this desktop session. The system's credential
// store reaches one over the D-Bus session bus (the freedesktop secret service, or the
// KDE wallet); without a bus, or with no such service running on it or startable by
// it, nothing can keep secrets there. Gives the reason none can answer, or nothing
// when one runs or can be started. Never throws.
QCoro::Task<std::optional<QString>> missingSecretService();

} // namespace ravelin::platform
