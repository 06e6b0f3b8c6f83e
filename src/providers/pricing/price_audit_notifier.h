#pragma once

#include "models/pricing/price_change_audit.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <variant>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// Writes the audit of the cost and selling-price changes that imports and promotions
// push to the online store. It has no value of its own.
class PriceAuditNotifier : public state::Notifier<std::monostate> {
    Q_OBJECT
public:
    static inline const QString kLogSource = QStringLiteral("price-audit");

    std::monostate build(state::Ref& ref) override;

    // Writes the records through the repository of the moment; nothing for an empty
    // list. A failed write is put in the crash log here, since a caller may not wait
    // for it, and also reaches the caller.
    QCoro::Task<> recordChanges(QList<PriceChangeAudit> records);

private:
    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<PriceAuditNotifier> priceAuditProvider;

} // namespace ravelin
