#pragma once

#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/register_row.h"
#include "models/suppliers/supplier.h"
#include "utils/export_service/csv_text.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin {

// The shop as the due-diligence documents head it.
struct ComplianceLetterhead {
    QString shopName;
    QString businessAddress;
    QString vatNumber;
};

// What the register still lacks, counted over all its rows: suppliers never checked
// against AWRS, without an AWRS reference, a VAT number or a company number, and those
// whose company status is given and not "active" (in any case).
struct RegisterCounts {
    qint64 notChecked = 0;
    qint64 noAwrsUrn = 0;
    qint64 noVatNumber = 0;
    qint64 noCompanyNumber = 0;
    qint64 notActive = 0;

    static RegisterCounts of(const QList<RegisterRow>& rows);
    bool anyOutstanding() const { return notChecked || noAwrsUrn || noVatNumber || noCompanyNumber || notActive; }
};

// The words the certificate uses of a check's type and outcome.
struct CheckTypeWords {
    QString label; // "AWRS"
    QString submittedRow; // "AWRS URN submitted"
    QString nameWord; // the body that answered: "HMRC", "Companies House"
    QString source;
};
CheckTypeWords checkTypeWords(CheckType type);

struct CheckOutcomeWords {
    QString text; // "NOT approved"
    QColor colour;
    QString advice;
};
CheckOutcomeWords checkOutcomeWords(CheckOutcome outcome);

// The supplier due-diligence register, A4 landscape with 2 cm margins: the header and
// the numbered footer on every page, the table of rows in the order given, what is
// outstanding and the closing note. Built on the thread pool.
QCoro::Task<QByteArray> buildDueDiligenceRegisterPdf(ComplianceLetterhead shop, QDateTime generatedAt,
    QList<RegisterRow> rows);
// The register as CSV rows, the heading row first; dates as yyyy-MM-dd, every other
// cell outside text.
QList<CsvRow> buildDueDiligenceRegisterCsv(const QList<RegisterRow>& rows);
// The verification certificate of one check, A4 portrait with 2 cm margins, keeping
// what the register answered. The supplier, when known, adds its registered names.
QCoro::Task<QByteArray> buildDueDiligenceCertificatePdf(ComplianceLetterhead shop, DueDiligenceCheck check,
    std::optional<Supplier> supplier);

// The raw response as the certificate prints it: at most 1,200 characters, a longer one
// cut there and ended with a line break and "…[truncated]".
QString truncateForCertificate(const QString& text);

// "supplier-due-diligence-register.pdf" and ".csv".
QString dueDiligenceRegisterPdfFileName();
QString dueDiligenceRegisterCsvFileName();
// "due-diligence-certificate-" + the check's id + ".pdf", one file per check.
QString certificateFileName(const DueDiligenceCheck& check);

} // namespace ravelin
