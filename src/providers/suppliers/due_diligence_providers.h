#pragma once

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/supplier.h"
#include "providers/store_live_list_notifier.h"
#include "state/provider.h"
#include "utils/suppliers/supplier_compliance.h"

#include <QHash>

#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin {

class FirestoreDueDiligenceRepository;

// The register checks of one supplier as stored: each run records its check (with its
// certificate) and returns it. A VAT check returns none when VAT checking is not set
// up, a company check none without a company number. The company lookup answers with
// the register's reply, or one carrying "outcome" and "errorMessage" when it failed.
// Failures that are not an answer of the register reach the caller.
class DueDiligenceRuns {
public:
    virtual ~DueDiligenceRuns() = default;

    virtual QCoro::Task<DueDiligenceCheck> runAwrsCheck(Supplier supplier) = 0;
    virtual QCoro::Task<std::optional<DueDiligenceCheck>> runVatCheck(Supplier supplier) = 0;
    virtual QCoro::Task<std::optional<DueDiligenceCheck>> runCompaniesHouseCheck(Supplier supplier) = 0;
    virtual QCoro::Task<QVariantMap> lookupCompany(QString companyNumber) = 0;
};

// What runs checks until the register lookups are built: it records nothing and every
// run fails with kChecksUnavailableMessage.
class UnavailableDueDiligenceRuns : public DueDiligenceRuns {
public:
    static inline const QString kChecksUnavailableMessage =
        QStringLiteral("Supplier checks are not available yet: nothing was checked or recorded.");

    QCoro::Task<DueDiligenceCheck> runAwrsCheck(Supplier supplier) override;
    QCoro::Task<std::optional<DueDiligenceCheck>> runVatCheck(Supplier supplier) override;
    QCoro::Task<std::optional<DueDiligenceCheck>> runCompaniesHouseCheck(Supplier supplier) override;
    QCoro::Task<QVariantMap> lookupCompany(QString companyNumber) override;
};

extern const state::Provider<std::shared_ptr<DueDiligenceRuns>> dueDiligenceRunsProvider;

// Every recorded check of the store, newest first, kept live while signed in.
class DueDiligenceNotifier : public StoreLiveListNotifier<DueDiligenceCheck, FirestoreDueDiligenceRepository> {
    Q_OBJECT
public:
    DueDiligenceNotifier();

protected:
    platform::ListenerRegistration watch(const FirestoreDueDiligenceRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    Items arrange(Items items) const override;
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
// Every stock supplier's compliance, most urgent first, then by name; worked out again
// whenever the suppliers, the checks or the company records change.
extern const state::Provider<QList<SupplierCompliance>> supplierComplianceProvider;
// A stock supplier's compliance: its latest checks and company record; none for a
// service supplier or an id not on the list.
extern const state::Family<state::Provider<std::optional<SupplierCompliance>>, QString> supplierComplianceForProvider;
// The number of stock suppliers needing action, shown on the navigation's badge.
extern const state::Provider<int> complianceActionCountProvider;

} // namespace ravelin
