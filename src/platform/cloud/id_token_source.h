#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ravelin::platform {

// Gives the signed-in account's ID token, a fresh one when asked to refresh; throws
// AuthError (NotSignedIn) when no account is signed in or the session has ended.
using IdTokenSource = std::function<QCoro::Task<QString>(bool forceRefresh)>;

} // namespace ravelin::platform
