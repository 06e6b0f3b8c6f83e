#pragma once

#include "models/suppliers/mapping_config.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/turn_queue.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ravelin {

class FirestoreMappingConfigRepository;

// The matching vocabulary: read once per build while the store id is set. A change
// shows at once and writes only its supplier's substitutions, worked out from the
// supplier's entry as stored, so two devices changing two suppliers keep both.
// Changes of this device take turns. A failed save takes its change back and fails
// with "Could not save the substitution: " and the error; a change before the
// vocabulary has been read is refused, since it would write over entries not yet seen.
class MappingConfigNotifier : public state::Notifier<MappingConfig> {
    Q_OBJECT
public:
    MappingConfig build(state::Ref& ref) override;

    QCoro::Task<> addSupplierSubstitution(QString supplierId, QString from, QString to);
    QCoro::Task<> removeSupplierSubstitution(QString supplierId, QString from);

private:
    using Change = std::function<MappingConfig(const MappingConfig&)>;
    enum class Load { loading, loaded, failed };

    void didBuild(state::Ref& ref) override;
    void startLoad();
    static QCoro::Task<> load(
        QPointer<MappingConfigNotifier> self, int generation, std::shared_ptr<FirestoreMappingConfigRepository> repository);
    QCoro::Task<> change(QString supplierId, Change apply);
    void showWithPending();

    QString storeId_;
    std::shared_ptr<FirestoreMappingConfigRepository> repository_;
    int generation_ = 0;
    Load load_ = Load::loading;
    QString problem_;
    // The vocabulary as last read, with this device's saves since.
    MappingConfig stored_;
    // Suppliers' entries this device saved while the read was under way: newer than it.
    QMap<QString, NameSubstitutions> savedDuringLoad_;
    struct Pending {
        int id = 0;
        Change apply;
    };
    QList<Pending> pending_;
    int lastChange_ = 0;
    TurnQueue turns_;
};

extern const state::NotifierProvider<MappingConfigNotifier> mappingConfigProvider;

} // namespace ravelin
