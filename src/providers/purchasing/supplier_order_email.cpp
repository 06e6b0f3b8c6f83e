/*
 * Builds one e-mail request from an order's PDF, its rows and the shop's name, then hands it to
 * the e-mail service's queue. The attachment is prepared first, under the same id as the request,
 * so a PDF that cannot be prepared means nothing is queued.
 */
#include "providers/purchasing/supplier_order_email.h"

#include "providers/accounts/staff_providers.h"
#include "providers/branding_provider.h"
#include "providers/documents/email_provider.h"
#include "services/documents/email_service.h"
#include "state/provider_container.h"
#include "utils/purchasing/reorder_lines.h"

namespace ravelin {

QCoro::Task<> queueSupplierOrderEmail(state::ProviderContainer& container, SupplierOrderEmail email)
{
    const QString shopName = container.read(brandingProvider).shopName;
    const EmailService service = co_await resolveEmailServiceFor(container);
    EmailRequest request;
    request.emailId = email.emailId;
    request.attachments.append(co_await service.prepareAttachment(email.pdf, request.emailId, email.fileName));
    request.to = {email.address};
    request.subject = supplierOrderEmailSubject(shopName);
    request.bodyText = supplierOrderEmailBody(shopName, email.rows);
    request.category = EmailCategory::supplierPo;
    request.relatedType = QStringLiteral("supplier");
    request.relatedId = email.supplierId;
    // With nobody signed in, the requester's name is simply not set and the e-mail is queued all
    // the same.
    if (const std::optional<AppUser> user = container.read(currentAppUserProvider))
        request.requestedByName = user->name;
    co_await service.enqueue(std::move(request));
}

} // namespace ravelin
