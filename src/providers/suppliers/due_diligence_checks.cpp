/*
 * Runs a supplier's AWRS, VAT and Companies House checks, keeps each answer as a check and files a
 * PDF certificate for it. Each run method awaits its lookup, makes sure the notifier still lives,
 * fills the fields from the answer and hands them to recordWithCertificate, which records first
 * and attaches second. A failure to record is thrown with kRecordFailed in front, while a
 * certificate's failure is logged and returned as text. record and attachPdf work on the same list
 * state and repository, and find a check there by its id.
 */
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/branding_provider.h"
#include "providers/kernel_settings.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/due_diligence_service_providers.h"
#include "repositories/suppliers/firestore_due_diligence_repository.h"
#include "repositories/suppliers/due_diligence_storage_service.h"
#include "state/provider_container.h"
#include "utils/suppliers/due_diligence_documents.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

namespace {

const QString kCompanyUnreachable = QStringLiteral("Could not reach the Companies House lookup: ");
const QString kCompanyUnavailable = QStringLiteral("The Companies House lookup is not available on this installation.");

// The check's fields common to every register: who ran it, when, on whom.
DueDiligenceCheck fieldsFor(state::ProviderContainer& container, const Supplier& supplier, CheckType type, QDateTime checkedAt)
{
    DueDiligenceCheck fields;
    fields.supplierId = supplier.id;
    fields.supplierName = supplier.complianceName();
    fields.type = type;
    fields.checkedAt = std::move(checkedAt);
    // Without a current user the check is still made, with checkedByName left at its default.
    if (const std::optional<AppUser> user = container.read(currentAppUserProvider))
        fields.checkedByName = user->name;
    return fields;
}

} // namespace

QCoro::Task<DueDiligenceCheck> DueDiligenceNotifier::runAwrsCheck(Supplier supplier)
{
    // Taken before the await, while this notifier surely exists; it is used again only after self
    // has been tested.
    state::ProviderContainer& held = container();
    const std::shared_ptr<AwrsService> awrs = held.read(awrsServiceProvider);
    // A supplier without a URN is looked up with an empty string, and whatever the service answers
    // is recorded like any other result.
    const QString reference = supplier.awrsUrn.value_or(QString());
    QPointer self(this);
    const AwrsLookupResult result = co_await awrs->lookup(reference);
    if (!self)
        throw Error(kRecordFailed + QStringLiteral("the store was closed."));
    DueDiligenceCheck fields = fieldsFor(held, supplier, CheckType::awrs, QDateTime::currentDateTime());
    fields.errorMessage = result.errorMessage;
    fields.hmrcAddress = result.address;
    fields.hmrcName = result.businessName;
    fields.statusText = result.statusText;
    fields.rawResponse = result.rawResponse;
    // The lookup gets the reference as the supplier holds it; the check keeps the normalised form.
    fields.identifier = normaliseAwrsUrn(reference);
    fields.outcome = result.outcome;
    co_return co_await recordWithCertificate(std::move(fields), std::move(supplier));
}

QCoro::Task<CheckRun> DueDiligenceNotifier::runVatCheck(Supplier supplier)
{
    state::ProviderContainer& held = container();
    const std::shared_ptr<HmrcCheckService> hmrc = held.read(hmrcCheckServiceProvider);
    const QString number = supplier.vatNumber.value_or(QString());
    const QString own = held.read(vatNumberProvider);
    QPointer self(this);
    const VatCheckResult result = co_await hmrc->checkVatNumber(own, number);
    // Tested before self because it needs nothing of the notifier. No check is recorded: the
    // caller gets an empty one with the reason as text.
    if (result.notConfigured)
        co_return CheckRun{std::nullopt, result.errorMessage.value_or(HmrcCheckService::kVatNotConfigured)};
    if (!self)
        throw Error(kRecordFailed + QStringLiteral("the store was closed."));
    DueDiligenceCheck fields = fieldsFor(held, supplier, CheckType::vat, QDateTime::currentDateTime());
    fields.errorMessage = result.errorMessage;
    fields.hmrcAddress = result.address;
    fields.hmrcName = result.name;
    fields.statusText = result.statusText;
    fields.consultationNumber = result.consultationNumber;
    fields.processingDate = result.processingDate;
    fields.rawResponse = result.raw;
    fields.identifier = number;
    fields.outcome = result.outcome;
    // Awaited apart: an await inside a braced initialiser is miscompiled by GCC 12.
    DueDiligenceCheck check = co_await recordWithCertificate(std::move(fields), std::move(supplier));
    co_return CheckRun{std::move(check), QString()};
}

QCoro::Task<CheckRun> DueDiligenceNotifier::runCompaniesHouseCheck(Supplier supplier)
{
    // A number of blanks only counts as missing and returns before any lookup, so nothing is
    // recorded.
    const QString number = supplier.companyRegNumber.value_or(QString()).trimmed();
    if (number.isEmpty())
        co_return CheckRun{std::nullopt, kNoCompanyNumber};
    state::ProviderContainer& held = container();
    const std::shared_ptr<HmrcCheckService> hmrc = held.read(hmrcCheckServiceProvider);
    // Held here because the notifier drops its own pointer on a rebuild or disposal. It is null
    // while signed out, which is tested after the lookup.
    const std::shared_ptr<FirestoreDueDiligenceRepository> store = repository();
    // One time, taken before the lookup, serves both the company record and the check, so the two
    // agree.
    const QDateTime now = QDateTime::currentDateTime();
    QPointer self(this);
    std::optional<CompanyLookupAnswer> answer;
    std::optional<QString> unreachable;
    try {
        // A lookup that throws does not end the run: its message is kept, answer stays empty, and
        // the check is recorded below with the outcome error.
        answer = co_await hmrc->lookupCompany(number);
    } catch (...) {
        unreachable = kCompanyUnreachable + errorMessage(std::current_exception());
    }
    if (answer && answer->notConfigured)
        co_return CheckRun{std::nullopt, answer->errorMessage.value_or(kCompanyUnavailable)};
    if (!self || !store)
        throw Error(kRecordFailed + QStringLiteral("the store was closed."));
    DueDiligenceCheck fields = fieldsFor(held, supplier, CheckType::companiesHouse, now);
    fields.identifier = number;
    if (answer && answer->company) {
        const CompanyLookupResult& company = *answer->company;
        // The company record is secondary to the check, so a failed write goes to the crash log
        // and the check is still recorded.
        try {
            co_await store->upsertCompanyRecord(CompanyRecord::fromLookup(number, now, company, supplier.id));
        } catch (...) {
            platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("company-record-write"));
        }
        const CompanyProfile& profile = company.profile;
        // The missing status is tested first: no status gives notFound, a status that
        // isNotActive() reports gives notApproved, and any other gives approved.
        fields.outcome = !profile.companyStatus ? CheckOutcome::notFound
            : profile.isNotActive()             ? CheckOutcome::notApproved
                                                : CheckOutcome::approved;
        fields.hmrcAddress = profile.registeredOfficeAddress;
        fields.hmrcName = profile.companyName;
        fields.statusText = profile.companyStatus;
    } else if (answer) {
        // The service answered without a company, so its own outcome and message are kept.
        fields.outcome = answer->outcome;
        fields.errorMessage = answer->errorMessage;
    } else {
        fields.outcome = CheckOutcome::error;
        fields.errorMessage = unreachable;
    }
    // Awaited apart: an await inside a braced initialiser is miscompiled by GCC 12.
    DueDiligenceCheck check = co_await recordWithCertificate(std::move(fields), std::move(supplier));
    co_return CheckRun{std::move(check), QString()};
}

QCoro::Task<DueDiligenceCheck> DueDiligenceNotifier::recordWithCertificate(
    DueDiligenceCheck fields, Supplier supplier)
{
    QPointer self(this);
    // Built once, so that the list, the store and the certificate share the same id.
    const DueDiligenceCheck check = DueDiligenceCheck::create(std::move(fields));
    // Must come before the certificate, since attachPdf updates a check that is already stored and
    // listed. If it throws, no certificate is made.
    co_await record(check);
    // The text attachCertificate returns is not used here: a check without its PDF still counts as
    // recorded, and the failure is already in the crash log.
    if (self)
        co_await attachCertificate(check, std::move(supplier));
    co_return check;
}

QCoro::Task<> DueDiligenceNotifier::record(DueDiligenceCheck check)
{
    const std::shared_ptr<FirestoreDueDiligenceRepository> store = repository();
    if (!store)
        throw Error(kRecordFailed + QStringLiteral("no account is signed in."));
    // Edited where it lies: a long history copied at each check would hold the window.
    if (std::ranges::none_of(state(), [&check](const DueDiligenceCheck& held) { return held.id == check.id; }))
        editState([&check](Items& items) { items.prepend(check); });
    // Runs for a check already listed too, so recording one again writes it without adding a
    // second entry.
    try {
        co_await store->upsert(check);
    } catch (...) {
        throw Error(kRecordFailed + errorMessage(std::current_exception()));
    }
}

QCoro::Task<std::optional<QString>> DueDiligenceNotifier::attachCertificate(
    DueDiligenceCheck check, std::optional<Supplier> supplier)
{
    QPointer self(this);
    std::optional<QString> failure;
    try {
        state::ProviderContainer& held = container();
        const ComplianceLetterhead shop{held.read(brandingProvider).shopName, held.read(businessAddressProvider),
            held.read(vatNumberProvider).trimmed()};
        // The supplier is optional, so a certificate can also be built from the check alone.
        const QByteArray pdf = co_await buildDueDiligenceCertificatePdf(shop, check, std::move(supplier));
        if (!self)
            throw Error(QStringLiteral("the store was closed."));
        const DueDiligenceStorageService storage = co_await resolveDueDiligenceStorageService(held);
        // Uploaded before the path is attached, so that a failed upload leaves no path to a file
        // that was not stored.
        const QString path = co_await storage.upload(check.id, pdf);
        if (!self)
            throw Error(QStringLiteral("the store was closed."));
        co_await attachPdf(check.id, path);
    } catch (...) {
        // Errors from every step above end here as text, so callers get a message instead of an
        // exception; an empty result means that no step threw.
        failure = errorMessage(std::current_exception());
    }
    if (failure)
        platform::CrashLog::record(*failure, QString(), QStringLiteral("due-diligence-certificate"));
    co_return failure;
}

QCoro::Task<> DueDiligenceNotifier::attachPdf(QString checkId, QString storagePath)
{
    const std::shared_ptr<FirestoreDueDiligenceRepository> store = repository();
    if (!store)
        throw Error(QStringLiteral("No account is signed in."));
    QPointer self(this);
    // The store is written first: if that throws, the list keeps the check without the path.
    co_await store->updatePdfPath(checkId, storagePath);
    if (!self)
        co_return;
    // Searched after the wait, because the live query may have replaced the list meanwhile. It may
    // also have brought the path already, and then no edit is made.
    const auto held = std::ranges::find(state(), checkId, &DueDiligenceCheck::id);
    if (held == state().cend() || held->pdfStoragePath == storagePath)
        co_return;
    // An index is passed on instead of the iterator, since editing a shared QList can detach it
    // and leave iterators invalid. For the third entry it is 2.
    const qsizetype at = held - state().cbegin();
    editState([at, &storagePath](Items& items) { items[at] = items.at(at).withPdfStoragePath(storagePath); });
}

} // namespace ravelin
