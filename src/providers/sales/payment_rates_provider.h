#pragma once

#include "models/sales/payment_rate_config.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/turn_queue.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

class FirestorePaymentRatesRepository;

// The configured card-fee rates as held, and whether the stored document has been read
// (or could not be).
struct PaymentRates {
    std::optional<PaymentRateConfig> config;
    bool loaded = false;
    bool operator==(const PaymentRates&) const = default;
};

// The card-fee rates of the current store: read once per build while the store id is
// set (a failed read leaves none held and goes to the crash log). Every change is worked
// on the document read afresh and written under the version it read, read again when
// another device wrote first, so one device's change never drops another's; the
// changes of this device take turns. The state changes only once a write has landed; a
// failed write reaches the caller and leaves the state as it was.
class PaymentRatesNotifier : public state::Notifier<PaymentRates> {
    Q_OBJECT
public:
    PaymentRates build(state::Ref& ref) override;

    // Puts the rate in place of any rate of its method, sorted by method.
    QCoro::Task<> saveRate(PaymentMethodRate rate);
    // Removes the rates of the method; nothing when no configuration is held.
    QCoro::Task<> removeRate(QString method);

private:
    using Change = std::function<PaymentRateConfig(const PaymentRateConfig&, const QDateTime& now)>;

    void didBuild(state::Ref& ref) override;
    static QCoro::Task<> load(
        QPointer<PaymentRatesNotifier> self, int generation, std::shared_ptr<FirestorePaymentRatesRepository> repository);
    QCoro::Task<> change(Change apply);

    std::shared_ptr<FirestorePaymentRatesRepository> repository_;
    std::function<QDateTime()> clock_;
    QString storeId_;
    int generation_ = 0;
    // Shared with the changes under way, which may outlive the notifier.
    std::shared_ptr<TurnQueue> turns_ = std::make_shared<TurnQueue>();
};

extern const state::NotifierProvider<PaymentRatesNotifier> paymentRatesProvider;

} // namespace ravelin
