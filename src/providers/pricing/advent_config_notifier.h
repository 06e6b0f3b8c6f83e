#pragma once

#include "models/pricing/advent_config.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin {

class FirestoreAdventRepository;

// The shop's costing defaults for gift sets: the built-in ones at once, then the
// stored document, read once per store binding (a failed read keeps the defaults).
class AdventConfigNotifier : public state::Notifier<AdventConfig> {
    Q_OBJECT
public:
    static inline const QString kLogSource = QStringLiteral("advent-config");

    AdventConfig build(state::Ref& ref) override;

    // Holds the defaults at once, then writes them; a failed write reaches the caller
    // and the new defaults stay held.
    QCoro::Task<> save(AdventConfig config);

private:
    void didBuild(state::Ref& ref) override;
    static QCoro::Task<> load(
        QPointer<AdventConfigNotifier> self, int generation, std::shared_ptr<FirestoreAdventRepository> repository);

    std::shared_ptr<FirestoreAdventRepository> repository_;
    bool bound_ = false;
    int generation_ = 0;
};

extern const state::NotifierProvider<AdventConfigNotifier> adventConfigProvider;

} // namespace ravelin
