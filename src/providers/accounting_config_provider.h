#pragma once

#include "models/accounting_config.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin {

class FirestoreAccountingConfigRepository;

// The accounting settings' repository, built for the current store id and kept alive.
extern const state::Provider<std::shared_ptr<FirestoreAccountingConfigRepository>>
    accountingConfigRepositoryProvider;

// The accounting settings as this device holds them, and how far their load got.
struct AccountingConfigState {
    enum class Load { loading, loaded, failed };

    AccountingConfig config;
    Load load = Load::loading;
    // Why the load failed (the defaults are held), or, when loaded, the first field
    // that could not be read (it holds its default, every other field its stored value).
    QString problem;

    bool operator==(const AccountingConfigState&) const = default;

    bool isLoading() const { return load == Load::loading; }
    // Loaded, every field as stored (or the document known absent).
    bool isWhole() const { return load == Load::loaded && problem.isEmpty(); }
    // What was read can be saved back: loaded, whether whole or not.
    bool canSave() const { return load == Load::loaded; }
};

// The store's accounting settings: the defaults at once, then the stored document,
// read once per build while the store id is set (without one the defaults are loaded
// for good). A field that cannot be read keeps its default without taking the others
// with it, so a wrong bar field leaves the till's point value and the stock source as
// stored; work that must not run on defaults waits for loaded().
class AccountingConfigNotifier : public state::Notifier<AccountingConfigState> {
    Q_OBJECT
public:
    AccountingConfigState build(state::Ref& ref) override;

    // Holds the settings at once, so every reader follows, then replaces the stored
    // document with them; a failed write reaches the caller, the settings still held.
    QCoro::Task<> save(AccountingConfig config);
    // The settings once loaded whole: waits for a load under way (at most 60 s) and
    // reads again after a failed one. Throws "The accounting settings could not be
    // read: " and the reason when they cannot be.
    QCoro::Task<AccountingConfig> loaded();
    // Reads the stored document again.
    void reload();

private:
    void didBuild(state::Ref& ref) override;
    static QCoro::Task<> apply(QPointer<AccountingConfigNotifier> self, int generation,
        std::shared_ptr<FirestoreAccountingConfigRepository> repository);

    QString storeId_;
    std::shared_ptr<FirestoreAccountingConfigRepository> repository_;
    int generation_ = 0;
};

extern const state::NotifierProvider<AccountingConfigNotifier> accountingConfigProvider;

} // namespace ravelin
