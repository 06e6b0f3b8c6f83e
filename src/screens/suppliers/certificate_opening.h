#pragma once

#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/supplier.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// What the user is told after asking for a check's certificate.
struct CertificateNotice {
    QString text;
    bool failed = false;
};

// Opens the check's stored certificate in the system's viewer, or, when the check has
// none yet, makes and stores it (for the supplier, when there is one) so the next ask
// opens it. A stored path is opened only from this store's certificate folder. Gives
// what to tell the user: none once a certificate is open, otherwise that it was made
// or why it was not made or opened.
QCoro::Task<std::optional<CertificateNotice>> openOrMakeCertificate(
    state::ProviderContainer& container, DueDiligenceCheck check, std::optional<Supplier> supplier);

} // namespace ravelin::suppliers
