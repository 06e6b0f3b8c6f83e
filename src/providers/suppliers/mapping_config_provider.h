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

// The matching vocabulary: the built-in one until the store's document has been read,
// once per build while the store id is set. An edit shows at once; the changes of
// this device take turns. A supplier's substitutions are written alone (that
// supplier's entry, worked out from it as stored), so two devices changing two
// suppliers keep both. Every other edit is applied to the document read afresh and
// written under the version it read, read again when another device wrote first, so
// one device's edit never replaces another's; the vocabulary shown then holds both.
// A failed save takes its edit back and fails with its message; an edit before the
// vocabulary has been read, or after the read failed, is refused (the failed read is
// tried again), since it would be applied to names not yet seen.
class MappingConfigNotifier : public state::Notifier<MappingConfig> {
    Q_OBJECT
public:
    MappingConfig build(state::Ref& ref) override;

    // Whether the store's vocabulary has been read, or could not be (the built-in one
    // then standing); true at once without a store id.
    bool isRead() const { return load_ != Load::loading; }

    QCoro::Task<> addCanonical(QString canonical);
    // The canonical with all its aliases.
    QCoro::Task<> removeCanonical(QString canonical);
    QCoro::Task<> addDistilleryAlias(QString canonical, QString alias);
    QCoro::Task<> removeDistilleryAlias(QString canonical, QString alias);
    QCoro::Task<> addKnownDistillery(QString name);
    QCoro::Task<> removeKnownDistillery(QString name);
    QCoro::Task<> addIndependentBottler(QString name);
    QCoro::Task<> removeIndependentBottler(QString name);
    QCoro::Task<> addSupplierSubstitution(QString supplierId, QString from, QString to);
    QCoro::Task<> removeSupplierSubstitution(QString supplierId, QString from);

private:
    using Change = std::function<MappingConfig(const MappingConfig&)>;
    enum class Load { loading, loaded, failed };

    void didBuild(state::Ref& ref) override;
    void startLoad();
    static QCoro::Task<> load(
        QPointer<MappingConfigNotifier> self, int generation, std::shared_ptr<FirestoreMappingConfigRepository> repository);
    // The edit, once the vocabulary has been read: a supplier's substitutions when
    // `supplierId` is given, else the whole document.
    QCoro::Task<> change(Change apply, std::optional<QString> supplierId);
    static QCoro::Task<MappingConfig> writeWhole(std::shared_ptr<FirestoreMappingConfigRepository> repository, Change apply);
    MappingConfig withPending() const;
    void showWithPending();
    // Shows the vocabulary as read, telling its watchers even when it is the one they
    // have, since it is now read.
    void showRead();

    QString storeId_;
    std::shared_ptr<FirestoreMappingConfigRepository> repository_;
    int generation_ = 0;
    Load load_ = Load::loading;
    QString problem_;
    // The vocabulary as last read or written by this device.
    MappingConfig stored_;
    struct Pending {
        int id = 0;
        Change apply;
    };
    QList<Pending> pending_;
    int lastChange_ = 0;
    TurnQueue turns_;
};

extern const state::NotifierProvider<MappingConfigNotifier> mappingConfigProvider;
// MappingConfigNotifier::isRead, followed.
extern const state::Provider<bool> mappingConfigReadProvider;

} // namespace ravelin
