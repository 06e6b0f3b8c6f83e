#include "utils/suppliers/due_diligence_documents.h"

#include "utils/export_service/document_formats.h"

namespace ravelin {

namespace {

constexpr qsizetype kCertificateExtract = 1200;
const QString kAwrsRegisterPage = QStringLiteral("www.tax.service.gov.uk/check-the-awrs-register");
const QString kCompanyRegister = QStringLiteral("find-and-update.company-information.service.gov.uk");

bool missing(const std::optional<QString>& text) { return !text || text->isEmpty(); }

CsvCell heldOr(const std::optional<QString>& text, const char* otherwise)
{
    return missing(text) ? CsvCell(otherwise) : CsvCell::outside(*text);
}

CsvCell isoOrEmpty(const std::optional<QDateTime>& time)
{
    return time ? CsvCell(isoDay(time->toLocalTime().date())) : CsvCell(QString());
}

CsvCell outcomeOr(const std::optional<QString>& outcome)
{
    return outcome ? CsvCell::outside(*outcome) : CsvCell("Never checked");
}

} // namespace

RegisterCounts RegisterCounts::of(const QList<RegisterRow>& rows)
{
    RegisterCounts counts;
    for (const RegisterRow& row : rows) {
        counts.notChecked += row.awrsCheckedAt ? 0 : 1;
        counts.noAwrsUrn += missing(row.awrsUrn) ? 1 : 0;
        counts.noVatNumber += missing(row.vatNumber) ? 1 : 0;
        counts.noCompanyNumber += missing(row.companyNumber) ? 1 : 0;
        counts.notActive += !missing(row.companyStatus) && row.companyStatus->toLower() != u"active" ? 1 : 0;
    }
    return counts;
}

CheckTypeWords checkTypeWords(CheckType type)
{
    switch (type) {
    case CheckType::awrs:
        return {QStringLiteral("AWRS"), QStringLiteral("AWRS URN submitted"), QStringLiteral("HMRC"),
            QStringLiteral("HMRC AWRS register (") + kAwrsRegisterPage + u')'};
    case CheckType::vat:
        return {QStringLiteral("VAT"), QStringLiteral("VAT number submitted"), QStringLiteral("HMRC"),
            QStringLiteral("HMRC Check a UK VAT Number API")};
    case CheckType::companiesHouse:
        return {QStringLiteral("Companies House"), QStringLiteral("Company number submitted"),
            QStringLiteral("Companies House"), QStringLiteral("Companies House register (") + kCompanyRegister + u')'};
    }
    return {};
}

CheckOutcomeWords checkOutcomeWords(CheckOutcome outcome)
{
    const QColor green(0x38, 0x8E, 0x3C);
    const QColor red(0xD3, 0x2F, 0x2F);
    const QColor orange(0xEF, 0x6C, 0x00);
    switch (outcome) {
    case CheckOutcome::approved:
        return {QStringLiteral("Approved"), green, QStringLiteral("No action needed.")};
    case CheckOutcome::notApproved:
        return {QStringLiteral("NOT approved"), red,
            QStringLiteral("HMRC does not list this as approved. Do not buy alcohol from this supplier until resolved "
                           "\u2014 verify the reference with them first, as a wrong reference looks identical to this.")};
    case CheckOutcome::notFound:
        return {QStringLiteral("Not found on register"), red,
            QStringLiteral("HMRC has no record of this reference. Check it against the supplier's invoice \u2014 a "
                           "transcription error is the usual cause.")};
    case CheckOutcome::invalidFormat:
        return {QStringLiteral("Invalid reference \u2014 not checked"), orange,
            QStringLiteral("The reference is not in the right format, so no check was made. This says nothing about "
                           "the supplier.")};
    case CheckOutcome::error:
        return {QStringLiteral("Check failed"), orange,
            QStringLiteral("The check could not be completed. Try again \u2014 this says nothing about the supplier.")};
    }
    return {};
}

QList<CsvRow> buildDueDiligenceRegisterCsv(const QList<RegisterRow>& rows)
{
    QList<CsvRow> csv{{"Supplier", "AWRS URN", "VAT number", "Company number", "AWRS checked", "AWRS result",
        "VAT checked", "VAT result", "Companies House checked", "Companies House result", "Company status",
        "Next review due"}};
    for (const RegisterRow& row : rows) {
        csv.append({CsvCell::outside(row.supplierName), heldOr(row.awrsUrn, "NOT HELD"),
            heldOr(row.vatNumber, "NOT HELD"), heldOr(row.companyNumber, "NOT HELD"), isoOrEmpty(row.awrsCheckedAt),
            outcomeOr(row.awrsOutcome), isoOrEmpty(row.vatCheckedAt), outcomeOr(row.vatOutcome),
            isoOrEmpty(row.companiesHouseCheckedAt), outcomeOr(row.companiesHouseOutcome),
            CsvCell::outside(row.companyStatus.value_or(QString())), isoOrEmpty(row.nextReviewDue)});
    }
    return csv;
}

QString truncateForCertificate(const QString& text)
{
    if (text.size() <= kCertificateExtract)
        return text;
    return text.left(kCertificateExtract) + QStringLiteral("\n\u2026[truncated]");
}

QString dueDiligenceRegisterPdfFileName() { return QStringLiteral("supplier-due-diligence-register.pdf"); }

QString dueDiligenceRegisterCsvFileName() { return QStringLiteral("supplier-due-diligence-register.csv"); }

} // namespace ravelin
