#pragma once

#include <QVariantMap>

namespace ravelin::repository {

// The top-level fields of a stored map that a change sets, for a merge that writes
// only them: every field of `after` whose value differs from `before`, and a field
// deletion for every field `before` has and `after` has not. Fields that did not
// change are left out, so another device's change of them survives the write.
QVariantMap changedFields(const QVariantMap& before, const QVariantMap& after);

} // namespace ravelin::repository
