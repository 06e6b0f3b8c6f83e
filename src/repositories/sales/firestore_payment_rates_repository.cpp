/*
 * Reads the card-fee configuration together with its version and writes it back against that
 * version. What a read returns has to be passed on to the save, which uses the existence flag and
 * the update time to notice a write made in between.
 */
#include "repositories/sales/firestore_payment_rates_repository.h"

#include "platform/document_store/document_store.h"

namespace ravelin {

namespace {

QCoro::Task<FirestorePaymentRatesRepository::Stored> readPaymentRates(
    std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    FirestorePaymentRatesRepository::Stored read;
    read.exists = snapshot.exists;
    read.updateTime = snapshot.updateTime;
    // An existing but empty document gives no configuration while its existence flag stays true,
    // so a later save replaces it instead of trying to create it.
    if (snapshot.exists && !snapshot.data.isEmpty())
        read.config = PaymentRateConfig::fromMap(snapshot.data, QDateTime::currentDateTime());
    co_return read;
}

} // namespace

QCoro::Task<FirestorePaymentRatesRepository::Stored> FirestorePaymentRatesRepository::get() const
{
    // The helper takes the store handle and path by value, so both live as long as the suspended
    // read does.
    return readPaymentRates(storeHandle(), document(kConfig, kDocument));
}

QCoro::Task<> FirestorePaymentRatesRepository::save(PaymentRateConfig config, Stored read) const
{
    return replaceAsRead(document(kConfig, kDocument), config.toMap(), read.exists, read.updateTime);
}

} // namespace ravelin
