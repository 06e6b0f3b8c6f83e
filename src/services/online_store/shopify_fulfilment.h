#pragma once

#include <QJsonObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace ravelin {

class ShopifyClient;

// Whether a fulfilment order node of the store is open (status "OPEN").
bool isOpenFulfillmentOrder(const QJsonObject& fulfillmentOrder);

// Fulfils each fulfilment order whole with fulfillmentCreateV2, in order, telling the
// customer or not; the first refusal stops the run with "Fulfilment failed: " and the
// store's messages. A fulfilment whose answer was lost is asked of the store: when the
// fulfilment order is neither open nor in progress the run goes on, else
// StoreOutcomeUnknown is raised. No request is made for no ids. fulfillmentCreateV2 documents no idempotency
// key in this API version, so none is sent.
QCoro::Task<> fulfillFulfillmentOrders(ShopifyClient& client, QStringList fulfillmentOrderIds, bool notifyCustomer);

} // namespace ravelin
