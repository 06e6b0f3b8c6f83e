#include "utils/suppliers/due_diligence_documents.h"

#include "platform/background.h"
#include "utils/export_service/document_formats.h"
#include "utils/export_service/document_styles.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"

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

const QString kDash = QStringLiteral("\u2014");

QString dayOr(const std::optional<QDateTime>& time)
{
    return time ? shortDate(time->toLocalTime().date()) : kDash;
}

QString heldOrText(const std::optional<QString>& text, const QString& otherwise)
{
    return missing(text) ? otherwise : *text;
}

PdfColumn pageFooter(const QString& note, const PdfPageNumber& number, double band, const PdfTheme& theme)
{
    const QFont small = theme.font(PdfFace::regular, 7);
    PdfColumn footer;
    bandRule(footer, band);
    footer.cells({PdfCell{note, small, kDocumentGrey},
                     PdfCell{QStringLiteral("Page %1 of %2").arg(number.page).arg(number.count), small, kDocumentGrey, 8}},
        0);
    return footer;
}

PdfColumn registerHeader(const ComplianceLetterhead& shop, const QDateTime& generatedAt, const PdfTheme& theme)
{
    PdfColumn left;
    left.text(shop.shopName, theme.font(PdfFace::bold, 15));
    if (!shop.businessAddress.isEmpty())
        left.text(shop.businessAddress, theme.font(PdfFace::regular, 8));
    if (!shop.vatNumber.isEmpty())
        left.text(QStringLiteral("VAT Reg No: ") + shop.vatNumber, theme.font(PdfFace::regular, 8));
    PdfColumn right;
    right.text(QStringLiteral("SUPPLIER DUE DILIGENCE REGISTER"), theme.font(PdfFace::bold, 12), Qt::AlignRight);
    right.text(QStringLiteral("Alcohol Wholesaler Registration Scheme (AWRS)"), theme.font(PdfFace::regular, 8), Qt::AlignRight);
    right.text(QStringLiteral("Generated ") + shortDateTime(generatedAt.toLocalTime()), theme.font(PdfFace::regular, 8),
        Qt::AlignRight, kDocumentDarkGrey);
    PdfColumn header;
    header.beside({{std::move(left), 1}, {std::move(right), 0}});
    bandRule(header, 10);
    return header;
}

PdfColumn registerBody(const QList<RegisterRow>& rows, const PdfTheme& theme)
{
    PdfTable table;
    table.style.headingFont = theme.font(PdfFace::bold, 7);
    table.style.bodyFont = theme.font(PdfFace::regular, 7);
    table.style.padding = PdfInsets(5);
    table.style.border = 1;
    table.style.headingFill = QColor(0xEE, 0xEE, 0xEE);
    const std::pair<const char*, double> columns[] = {{"Supplier", 2.2}, {"AWRS URN", 1.6}, {"AWRS checked", 1.1},
        {"AWRS result", 1.4}, {"VAT number", 1.2}, {"VAT checked", 1.1}, {"VAT result", 1.4}, {"Company no.", 1.1},
        {"Cos Ho. checked", 1.1}, {"Company status", 1.2}, {"Next review", 1.1}};
    for (const auto& [heading, share] : columns) {
        PdfTableColumn column = PdfTableColumn::share(QString::fromUtf8(heading), share);
        if (table.columns.size() < 2)
            column.headingAlignment = Qt::AlignLeft;
        table.columns.append(column);
    }
    for (const RegisterRow& row : rows) {
        table.rows.append({row.supplierName, heldOrText(row.awrsUrn, QStringLiteral("NOT HELD")), dayOr(row.awrsCheckedAt),
            row.awrsOutcome.value_or(QStringLiteral("Never checked")), heldOrText(row.vatNumber, kDash),
            dayOr(row.vatCheckedAt), row.vatOutcome.value_or(kDash), heldOrText(row.companyNumber, kDash),
            dayOr(row.companiesHouseCheckedAt), row.companyStatus.value_or(row.companiesHouseOutcome.value_or(kDash)),
            dayOr(row.nextReviewDue)});
    }
    const RegisterCounts counts = RegisterCounts::of(rows);
    PdfColumn body;
    body.text(QString::number(rows.size()) + QStringLiteral(" stock supplier(s)"), theme.font(PdfFace::regular, 9));
    body.space(8);
    body.table(std::move(table));
    if (counts.anyOutstanding()) {
        const QFont line = theme.font(PdfFace::regular, 8);
        PdfColumn box;
        box.text(QStringLiteral("Outstanding items"), theme.font(PdfFace::bold, 9));
        box.space(3);
        const auto add = [&box](qint64 count, const char* text, const QFont& font) {
            if (count > 0)
                box.text(QString::number(count) + QString::fromUtf8(text), font);
        };
        add(counts.notActive,
            " supplier(s) are NOT listed as active at Companies House (dissolved or in liquidation). These are being "
            "reviewed before further orders are placed.",
            theme.font(PdfFace::bold, 8));
        add(counts.noAwrsUrn,
            " supplier(s) have no AWRS reference on record, so they cannot be checked against the register. The "
            "reference is obtained from the supplier's invoices.",
            line);
        add(counts.noVatNumber, " supplier(s) have no VAT number on record, so their VAT registration cannot be verified.",
            line);
        add(counts.noCompanyNumber,
            " supplier(s) have no company number on record, so their Companies House status cannot be verified. Sole "
            "traders and partnerships legitimately have none.",
            line);
        add(counts.notChecked, " supplier(s) have not yet been checked.", line);
        body.space(12);
        body.group(std::move(box), PdfFrame{1, QColor(0x9E, 0x9E, 0x9E), 3, 8});
    }
    body.space(12);
    body.text(QStringLiteral("Checks are performed against the HMRC AWRS register (") + kAwrsRegisterPage
            + QStringLiteral(") and, where configured, the HMRC Check a UK VAT Number API. A PDF certificate is retained "
                             "for each individual check, showing the response received. Reviews fall due 6 months after "
                             "each check."),
        theme.font(PdfFace::regular, 7), Qt::AlignLeft, kDocumentDarkGrey);
    return body;
}

QByteArray registerPdf(const ComplianceLetterhead& shop, const QDateTime& generatedAt, const QList<RegisterRow>& rows,
    const PdfTheme& theme)
{
    const auto footer = [&theme](const PdfPageNumber& number) {
        return pageFooter(QStringLiteral("Retained for 6 years \u2014 HMRC compliance record"), number, 6, theme);
    };
    return flowingPdf(pageFormats::a4Landscape, registerHeader(shop, generatedAt, theme), registerBody(rows, theme), footer, 8);
}

// One row of the certificate: a grey label in a 170 pt column and its value, "—" for
// an empty one.
void certificateRow(PdfColumn& column, const QString& label, const QString& value, const PdfTheme& theme,
    bool bold = false)
{
    PdfCell labelCell{label, theme.font(PdfFace::regular, 10), kDocumentDarkGrey};
    labelCell.width = 170;
    PdfCell valueCell{value.isEmpty() ? kDash : value, theme.font(bold ? PdfFace::bold : PdfFace::regular, 10)};
    valueCell.takesRest = true;
    column.cells({labelCell, valueCell}, 3);
}

PdfColumn certificateHeader(const ComplianceLetterhead& shop, const DueDiligenceCheck& check, const PdfTheme& theme)
{
    PdfColumn left;
    left.text(shop.shopName, theme.font(PdfFace::bold, 16));
    if (!shop.businessAddress.isEmpty())
        left.text(shop.businessAddress, theme.font(PdfFace::regular, 9));
    if (!shop.vatNumber.isEmpty()) {
        left.space(4);
        left.text(QStringLiteral("VAT Reg No: ") + shop.vatNumber, theme.font(PdfFace::regular, 9));
    }
    PdfColumn right;
    right.text(QStringLiteral("SUPPLIER DUE DILIGENCE"), theme.font(PdfFace::bold, 13), Qt::AlignRight);
    right.text(checkTypeWords(check.type).label + QStringLiteral(" verification certificate"),
        theme.font(PdfFace::regular, 10), Qt::AlignRight);
    right.space(2);
    right.text(QStringLiteral("Ref: ") + check.id, theme.font(PdfFace::regular, 7), Qt::AlignRight, kDocumentGrey);
    PdfColumn header;
    header.beside({{std::move(left), 1}, {std::move(right), 0}});
    bandRule(header, 12);
    return header;
}

PdfColumn certificateBody(const DueDiligenceCheck& check, const std::optional<Supplier>& supplier, const PdfTheme& theme)
{
    const CheckTypeWords words = checkTypeWords(check.type);
    const CheckOutcomeWords outcome = checkOutcomeWords(check.outcome);
    const QFont heading = theme.font(PdfFace::bold, 11);
    PdfColumn body;

    PdfColumn result;
    result.text(QStringLiteral("RESULT: ") + outcome.text.toUpper(), theme.font(PdfFace::bold, 14), Qt::AlignLeft,
        outcome.colour);
    result.space(4);
    result.text(outcome.advice, theme.font(PdfFace::regular, 9));
    body.group(std::move(result), PdfFrame{1.5, outcome.colour, 4, 10});

    body.space(14);
    body.text(QStringLiteral("Supplier checked"), heading);
    body.space(4);
    certificateRow(body, QStringLiteral("Supplier (our records)"), check.supplierName, theme, true);
    if (supplier) {
        if (supplier->legalName)
            certificateRow(body, QStringLiteral("Registered legal name"), *supplier->legalName, theme);
        if (supplier->tradingName)
            certificateRow(body, QStringLiteral("Trading name"), *supplier->tradingName, theme);
        if (supplier->companyRegNumber)
            certificateRow(body, QStringLiteral("Company number"), *supplier->companyRegNumber, theme);
    }
    certificateRow(body, words.submittedRow, check.identifier, theme, true);

    body.space(12);
    body.text(words.nameWord + QStringLiteral(" response"), heading);
    body.space(4);
    certificateRow(body, QStringLiteral("Status returned"), check.statusText.value_or(QString()), theme);
    if (check.hmrcName)
        certificateRow(body, QStringLiteral("Name held by ") + words.nameWord, *check.hmrcName, theme);
    if (check.hmrcAddress)
        certificateRow(body, QStringLiteral("Address held by ") + words.nameWord, *check.hmrcAddress, theme);
    if (check.consultationNumber)
        certificateRow(body, QStringLiteral("HMRC consultation number"), *check.consultationNumber, theme, true);
    if (check.processingDate)
        certificateRow(body, QStringLiteral("HMRC processing time"), shortDateTime(check.processingDate->toLocalTime()), theme);
    if (check.errorMessage)
        certificateRow(body, QStringLiteral("Notes"), *check.errorMessage, theme);

    if (check.nameLooksMismatched()) {
        PdfColumn warning;
        warning.text(QStringLiteral("NAME MISMATCH: ") + words.nameWord + QStringLiteral(" holds this reference against \"")
                + check.hmrcName.value_or(QString()) + QStringLiteral("\", which does not match our record of \"")
                + check.supplierName + QStringLiteral("\". Verify the reference belongs to this supplier."),
            theme.font(PdfFace::regular, 9));
        PdfFrame frame{1, QColor(0xEF, 0x6C, 0x00), 3, 8};
        frame.fill = QColor(0xFF, 0xF3, 0xE0);
        body.space(8);
        body.group(std::move(warning), frame);
    }

    body.space(12);
    body.text(QStringLiteral("Audit trail"), heading);
    body.space(4);
    certificateRow(body, QStringLiteral("Check performed"), shortDateTime(check.checkedAt.toLocalTime()), theme, true);
    certificateRow(body, QStringLiteral("Performed by"), check.checkedByName.value_or(QStringLiteral("Not recorded")), theme);
    certificateRow(body, QStringLiteral("Source"), words.source, theme);
    certificateRow(body, QStringLiteral("Next review due"), shortDate(check.nextReviewDue().date()), theme);

    if (check.rawResponse) {
        body.space(14);
        body.text(QStringLiteral("Response as received (extract)"), theme.font(PdfFace::bold, 10));
        body.space(3);
        body.text(QStringLiteral("Retained verbatim so this certificate can be re-examined against what HMRC actually returned."),
            theme.font(PdfFace::regular, 8), Qt::AlignLeft, kDocumentDarkGrey);
        body.space(4);
        PdfColumn extract;
        extract.text(truncateForCertificate(*check.rawResponse), theme.font(PdfFace::regular, 6), Qt::AlignLeft,
            QColor(0x42, 0x42, 0x42));
        PdfFrame frame{0, Qt::transparent, 0, 6};
        frame.fill = QColor(0xF5, 0xF5, 0xF5);
        body.group(std::move(extract), frame);
    }
    return body;
}

QByteArray certificatePdf(const ComplianceLetterhead& shop, const DueDiligenceCheck& check,
    const std::optional<Supplier>& supplier, const PdfTheme& theme)
{
    const auto footer = [&theme](const PdfPageNumber& number) {
        return pageFooter(QStringLiteral("Generated by Ravelin \u2014 retain for 6 years"), number, 8, theme);
    };
    return flowingPdf(pageFormats::a4Portrait, certificateHeader(shop, check, theme), certificateBody(check, supplier, theme),
        footer, 8);
}

} // namespace

QCoro::Task<QByteArray> buildDueDiligenceRegisterPdf(ComplianceLetterhead shop, QDateTime generatedAt,
    QList<RegisterRow> rows)
{
    const PdfTheme theme = pdfTheme();
    auto build = [shop = std::move(shop), generatedAt = std::move(generatedAt), rows = std::move(rows), theme] {
        return registerPdf(shop, generatedAt, rows, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

QCoro::Task<QByteArray> buildDueDiligenceCertificatePdf(ComplianceLetterhead shop, DueDiligenceCheck check,
    std::optional<Supplier> supplier)
{
    const PdfTheme theme = pdfTheme();
    auto build = [shop = std::move(shop), check = std::move(check), supplier = std::move(supplier), theme] {
        return certificatePdf(shop, check, supplier, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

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

QString certificateFileName(const DueDiligenceCheck& check)
{
    return QStringLiteral("due-diligence-certificate-") + check.id + QStringLiteral(".pdf");
}

} // namespace ravelin
