#pragma once

#include "repositories/documents/firestore_email_outbox_repository.h"
#include "state/provider.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class EmailService;

// The e-mail service of the device's store id, rebuilt when the id changes.
extern const state::Provider<std::shared_ptr<const EmailService>> emailServiceProvider;

// The e-mail log's list: the outbox of the device's store, newest first. While the
// store id is empty it delivers nothing and stays loading.
extern const state::StreamProvider<QList<EmailOutboxRow>> emailOutboxProvider;

// An e-mail service bound to the store recorded for the signed-in account, else the
// device's: every sender gets its service this way. Never fails.
QCoro::Task<EmailService> resolveEmailServiceFor(state::ProviderContainer& container);

} // namespace ravelin
