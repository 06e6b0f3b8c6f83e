#pragma once

#include "models/pricing/advent_set.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The shop's gift sets, newest first, as the store's live list delivers them while a
// store is bound. Writes go to the store and come back through the live list. A set
// document that cannot be read is left out and logged, so it hides no other set.
class AdventSetsNotifier : public state::Notifier<QList<AdventSet>> {
    Q_OBJECT
public:
    // How often an edit is applied again to a set another device changed meanwhile.
    static constexpr int kEditAttempts = 4;
    static inline const QString kSetGoneMessage = QStringLiteral("This set has been deleted.");

    QList<AdventSet> build(state::Ref& ref) override;

    // Writes the set whole, whatever the store holds.
    QCoro::Task<> save(AdventSet set);
    QCoro::Task<> remove(QString setId);
    // Applies the edit to the set as the store holds it now and writes the result
    // while the store still holds that version, applying it again when another device
    // wrote first; gives the set written. The edit changes lines and overrides only:
    // the stored status and commit stay, so a committed set stays committed. `savedBy`
    // replaces the saving user's name when given. Fails with kSetGoneMessage when the
    // set no longer exists.
    QCoro::Task<AdventSet> saveEdits(
        QString setId, std::function<void(AdventSet&)> edit, std::optional<QString> savedBy = std::nullopt);

    // The draft sets other than the given one holding a line of the variant, in the
    // list's order.
    QList<AdventSet> otherSetsUsing(const QString& variantId, const QString& setId) const;

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<AdventSetsNotifier> adventSetsProvider;

} // namespace ravelin
