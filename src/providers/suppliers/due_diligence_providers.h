#pragma once

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/supplier.h"
#include "providers/store_live_list_notifier.h"
#include "services/suppliers/hmrc_check_service.h"
#include "state/provider.h"
#include "utils/suppliers/supplier_compliance.h"

#include <QHash>


#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin {

class DueDiligenceStorageService;
class FirestoreDueDiligenceRepository;

// The certificate storage of the store the signed-in account belongs to (else this
// device's store). Throws ravelin::Error without a storage or a store.
QCoro::Task<DueDiligenceStorageService> resolveDueDiligenceStorageService(state::ProviderContainer& container);

// What one run of a check gave: the check it recorded, or none, nothing recorded, with
// why no check could be made here, in words for the user: no company number, VAT
// checking not set up, no shop functions on this installation (the platform's own
// message).
struct CheckRun {
    std::optional<DueDiligenceCheck> check;
    QString notMade;
};

// The register checks of one supplier as stored: each run records its check (with its
// certificate) and returns it. A VAT check makes none when VAT checking is not
// available here, a company check none without a company number or the shop's
// functions. The company lookup gives the company, or the failure the register
// answered with. Failures that are not an answer of the register reach the caller.
class DueDiligenceRuns {
public:
    virtual ~DueDiligenceRuns() = default;

    virtual QCoro::Task<DueDiligenceCheck> runAwrsCheck(Supplier supplier) = 0;
    virtual QCoro::Task<CheckRun> runVatCheck(Supplier supplier) = 0;
    virtual QCoro::Task<CheckRun> runCompaniesHouseCheck(Supplier supplier) = 0;
    virtual QCoro::Task<CompanyLookupAnswer> lookupCompany(QString companyNumber) = 0;
};

// What runs checks while no account is signed in, so nothing can be recorded: every
// run fails with kChecksUnavailableMessage.
class UnavailableDueDiligenceRuns : public DueDiligenceRuns {
public:
    static inline const QString kChecksUnavailableMessage =
        QStringLiteral("Sign in to run supplier checks: nothing was checked or recorded.");

    QCoro::Task<DueDiligenceCheck> runAwrsCheck(Supplier supplier) override;
    QCoro::Task<CheckRun> runVatCheck(Supplier supplier) override;
    QCoro::Task<CheckRun> runCompaniesHouseCheck(Supplier supplier) override;
    QCoro::Task<CompanyLookupAnswer> lookupCompany(QString companyNumber) override;
};

// The checks of the register clients, recorded through dueDiligenceProvider while an
// account is signed in; the unavailable ones otherwise.
extern const state::Provider<std::shared_ptr<DueDiligenceRuns>> dueDiligenceRunsProvider;

// Every recorded check of the store, newest first, kept live while signed in; and the
// three checks, each recorded with its certificate.
class DueDiligenceNotifier : public StoreLiveListNotifier<DueDiligenceCheck, FirestoreDueDiligenceRepository> {
    Q_OBJECT
public:
    static inline const QString kRecordFailed = QStringLiteral("Could not record the check: ");
    static inline const QString kNoCompanyNumber = QStringLiteral("Enter a company registration number first.");

    explicit DueDiligenceNotifier(std::shared_ptr<platform::ValueReleaser> releaser);

    // Looks the supplier's AWRS reference up and records what the register said; an
    // invalid reference is recorded too, as invalidFormat.
    QCoro::Task<DueDiligenceCheck> runAwrsCheck(Supplier supplier);
    // No check, with nothing recorded, when VAT checking is not available here.
    QCoro::Task<CheckRun> runVatCheck(Supplier supplier);
    // No check, with nothing asked, without a company number; nothing recorded without
    // the shop's functions. A company the register gives replaces the supplier's stored
    // record; a failed lookup leaves it.
    QCoro::Task<CheckRun> runCompaniesHouseCheck(Supplier supplier);
    // Puts the check at the head of the list (unless one of its id is there) and
    // writes it; a failed write fails with kRecordFailed and the store's message.
    QCoro::Task<> record(DueDiligenceCheck check);
    // Builds the check's certificate, stores it and notes its path on the check. Gives
    // the failure's message (also written to the crash log), none when it worked.
    QCoro::Task<std::optional<QString>> attachCertificate(DueDiligenceCheck check, std::optional<Supplier> supplier);
    // Notes the stored certificate's path on the check, in the store and in the list.
    QCoro::Task<> attachPdf(QString checkId, QString storagePath);

protected:
    platform::ListenerRegistration watch(const FirestoreDueDiligenceRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;

private:
    std::shared_ptr<platform::ValueReleaser> releaser_;
    // Gives the check its id, records it and attaches its certificate.
    QCoro::Task<DueDiligenceCheck> recordWithCertificate(DueDiligenceCheck fields, Supplier supplier);

protected:
    void reportError(const QString& message) const override;
};

extern const state::NotifierProvider<DueDiligenceNotifier> dueDiligenceProvider;

// Every supplier's stored company record, kept live while signed in.
class CompanyRecordsNotifier : public StoreLiveListNotifier<CompanyRecord, FirestoreDueDiligenceRepository> {
    Q_OBJECT
public:
    CompanyRecordsNotifier();

protected:
    platform::ListenerRegistration watch(const FirestoreDueDiligenceRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;
};

extern const state::NotifierProvider<CompanyRecordsNotifier> companyRecordListProvider;
// The stored company records by supplier id; empty until the store first answers.
extern const state::Provider<QHash<QString, CompanyRecord>> companyRecordsProvider;

// The newest check of each supplier and kind, from every recorded check.
extern const state::Provider<LatestChecks> latestChecksProvider;
// Every stock supplier's compliance, most urgent first, then by name. It and the latest
// checks are worked out again together on the thread pool whenever the suppliers, the
// checks or the company records change, and follow once that is done; both are empty
// until the first is.
extern const state::Provider<QList<SupplierCompliance>> supplierComplianceProvider;
// A stock supplier's compliance: its latest checks and company record; none for a
// service supplier or an id not on the list.
extern const state::Family<state::Provider<std::optional<SupplierCompliance>>, QString> supplierComplianceForProvider;
// The number of stock suppliers needing action, shown on the navigation's badge.
extern const state::Provider<int> complianceActionCountProvider;

} // namespace ravelin
