/*
 * Lays out one employee's payslip for a pay run as a PDF and names its file. buildPayslipPdf
 * gathers the data and the theme on the calling side and runs payslipPdf in the background, which
 * places the column made by payslipBody into a flow with a foot. The body starts from
 * payslipHeader and stacks boxes made by payslipBlock from lists of PayslipLine. Amounts arrive in
 * pounds and are rounded to pence as they become text, except net pay, which the entry gives in
 * pence. Net pay is checked against gross less deductions, and a mismatch prints a warning on the
 * payslip.
 */
#include "utils/people/payslip_pdf.h"

#include "platform/background.h"
#include "utils/export_service/page_formats.h"
#include "utils/export_service/pdf_document.h"
#include "utils/export_service/pdf_theme.h"
#include "utils/export_service/safe_file_name.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/people/payroll_text.h"

#include <QStringList>

namespace ravelin {

namespace {

constexpr double kPayslipMargin = 32;
// The same margin on all four sides leaves 595.28 - 64 = 531.28 across for the content.
constexpr PageFormat kPayslipPage{{595.28, 841.89}, {kPayslipMargin, kPayslipMargin, kPayslipMargin, kPayslipMargin}};

const QColor kPayslipBorder(0xBD, 0xBD, 0xBD);
const QColor kPayslipBand(0xEE, 0xEE, 0xEE);
const QColor kPayslipMuted(0x61, 0x61, 0x61);
const QColor kPayslipFootColour(0x75, 0x75, 0x75);
const QColor kPayslipCheck(0xD3, 0x2F, 0x2F);

// The width of a row's value, right-aligned in it (a cell exactly as wide as its text
// can wrap its last character when laid out to draw): an amount's, and a name's.
constexpr double kPayslipValueWidth = 80;
// Used for the pension provider's name, which needs more room than an amount.
constexpr double kPayslipNameWidth = 200;

// One row of a box.
struct PayslipLine {
    QString label;
    // Left empty for a row that is only a sentence, such as the pension note: payslipBlock then
    // adds no value cell and the label has the full width.
    QString value;
    bool bold = false;
    bool muted = false;
    double valueWidth = kPayslipValueWidth;
};

// Rounds to whole pence before formatting, so 1520.5 pounds is written from 152050 pence.
QString payslipMoney(double pounds) { return money::total(pence::fromPounds(pounds)); }

// An absent text becomes an empty one, which the header's list of items leaves out.
QString presentText(const std::optional<QString>& text) { return text.value_or(QString()); }

// A titled box of rows, each label at the left and value at the right.
PdfColumn payslipBlock(const QString& title, const QList<PayslipLine>& lines, const PdfTheme& theme)
{
    PdfColumn content;
    content.text(title, theme.font(PdfFace::bold, 9));
    content.space(5);
    for (const PayslipLine& line : lines) {
        const QFont font = theme.font(line.bold ? PdfFace::bold : PdfFace::regular, 9);
        const QColor colour = line.muted ? kPayslipMuted : QColor(Qt::black);
        PdfCell label{line.label, font, colour};
        // The value has a fixed width, so the label takes whatever is left and the values line up
        // at the right edge of the box.
        label.takesRest = true;
        QList<PdfCell> cells{label};
        if (!line.value.isEmpty()) {
            PdfCell value{line.value, font, colour, 8};
            value.width = line.valueWidth;
            cells.append(value);
        }
        content.cells(cells, 0);
        content.space(2);
    }
    PdfFrame frame;
    frame.lineWidth = 0.5;
    frame.colour = kPayslipBorder;
    frame.radius = 3;
    frame.padding = PdfInsets(8);
    PdfColumn box;
    // Title and rows go into the frame as one group, so the border surrounds them all.
    box.group(std::move(content), frame);
    return box;
}

PdfColumn payslipHeader(const std::optional<Employee>& employee, const QString& shopName, const PayrollEntry& entry,
    const PayrollRun& run, const PdfTheme& theme)
{
    PdfColumn shop;
    shop.text(shopName, theme.font(PdfFace::bold, 14));
    shop.text(QStringLiteral("Payslip"), theme.font(PdfFace::regular, 10), Qt::AlignLeft, kPayslipMuted);
    PdfColumn person;
    person.text(entry.employeeName, theme.font(PdfFace::bold, 12), Qt::AlignRight);
    person.text(QStringLiteral("Paid ") + payroll_text::day(run.paymentDate.date()), theme.font(PdfFace::regular, 9),
        Qt::AlignRight);
    person.text(payroll_text::day(run.periodStart.date()) + QStringLiteral(" \u2013 ") + payroll_text::day(run.periodEnd.date()),
        theme.font(PdfFace::regular, 9), Qt::AlignRight, kPayslipMuted);
    PdfColumn header;
    header.beside({{std::move(shop), 1}, {std::move(person), 1}});
    header.space(8);
    header.rule(1, kPayslipBorder);
    header.space(6);
    // What the entry recorded for this run comes first, and the employee's record only fills a
    // gap. A tax code changed on the employee later therefore does not alter a payslip whose entry
    // carries its own.
    const std::optional<QString> code = entry.taxCode ? entry.taxCode : (employee ? employee->taxCode : std::nullopt);
    // The employee's category is wrapped in an optional so that both arms of the inner choice have
    // one type.
    const std::optional<QString> category =
        entry.niCategory ? entry.niCategory : (employee ? std::optional<QString>(employee->niCategory) : std::nullopt);
    // NI number and payroll ID come from the employee's record alone, so without an employee they
    // are empty and not shown.
    const QList<std::pair<QString, QString>> items{
        {QStringLiteral("NI number"), employee ? presentText(employee->niNumber) : QString()},
        {QStringLiteral("Tax code"), presentText(code)}, {QStringLiteral("NI category"), presentText(category)},
        {QStringLiteral("Payroll ID"), employee ? presentText(employee->payrollId) : QString()},
        {QStringLiteral("Tax period"), entry.periodNumber ? QString::number(*entry.periodNumber) : QString()}};
    QStringList shown;
    for (const auto& [label, value] : items) {
        if (!value.isEmpty())
            shown.append(label + QStringLiteral(": ") + value);
    }
    // With no item to show, the line is left out altogether instead of taking up an empty row.
    if (!shown.isEmpty())
        header.text(shown.join(QStringLiteral("    ")), theme.font(PdfFace::regular, 8), Qt::AlignLeft, kPayslipMuted);
    return header;
}

// Lists the deductions above 0 and closes with their total. PAYE of 200, National Insurance of 80,
// a pension of 50 and nothing else give three rows and a total of 330 pounds.
QList<PayslipLine> deductionLines(const PayrollEntry& entry, const PensionSchemeConfig& scheme)
{
    const QString pension = scheme.taxRelief == PensionTaxRelief::netPay ? QStringLiteral("Pension (net pay arrangement)")
                                                                          : QStringLiteral("Pension (relief at source)");
    QList<PayslipLine> lines;
    for (const auto& [label, amount] : QList<std::pair<QString, double>>{{QStringLiteral("PAYE income tax"), entry.paye},
             {QStringLiteral("National Insurance"), entry.employeeNi}, {pension, entry.employeePension},
             {QStringLiteral("Other deductions"), entry.otherDeductions}}) {
        if (amount > 0)
            lines.append({label, payslipMoney(amount)});
    }
    // With nothing deducted, one muted row says so and no total follows.
    if (lines.isEmpty())
        return {{QStringLiteral("None"), QStringLiteral("\u2014"), false, true}};
    // Added up in pounds and rounded once as it is written, from the same four amounts that
    // payslipBody uses for its check.
    const double total = entry.paye + entry.employeeNi + entry.employeePension + entry.otherDeductions;
    lines.append({QStringLiteral("Total deductions"), payslipMoney(total), true});
    return lines;
}

PdfColumn payslipBody(const std::optional<Employee>& employee, const QString& shopName, const PayrollEntry& entry,
    const PensionSchemeConfig& scheme, const PayrollRun& run, const PdfTheme& theme)
{
    PdfColumn body = payslipHeader(employee, shopName, entry, run, theme);
    body.space(18);
    QList<PayslipLine> payments{{QStringLiteral("Gross pay"), payslipMoney(entry.grossPay), true}};
    // Holiday pay is already part of gross pay, so it is a muted note under it and is not added to
    // anything.
    if (entry.holidayPay > 0)
        payments.append({QStringLiteral("  of which holiday pay"), payslipMoney(entry.holidayPay), false, true});
    // Two boxes 18 points apart: the columns' own 8-point gaps around a 2-point spacer.
    PdfColumn spacer;
    // An empty cell whose width alone matters: the gap is 8 + 2 + 8 = 18 points, so a change to
    // the columns' own gaps changes it too.
    PdfCell gap{QString(), theme.font(PdfFace::regular, 9)};
    gap.width = 2;
    spacer.cells({gap}, 0);
    body.beside({{payslipBlock(QStringLiteral("Payments"), payments, theme), 1}, {std::move(spacer), 0},
        {payslipBlock(QStringLiteral("Deductions"), deductionLines(entry, scheme), theme), 1}});

    body.space(14);
    // Whole pence from the entry itself, used both for the band and for the comparison below it.
    const qint64 net = entry.netPay();
    PdfColumn band;
    PdfCell netLabel{QStringLiteral("NET PAY"), theme.font(PdfFace::bold, 11)};
    netLabel.takesRest = true;
    PdfCell netValue{money::total(net), theme.font(PdfFace::bold, 13), Qt::black, 8};
    netValue.width = kPayslipValueWidth;
    band.cells({netLabel, netValue}, 0);
    PdfFrame bandFrame;
    bandFrame.lineWidth = 0;
    bandFrame.fill = kPayslipBand;
    bandFrame.padding = PdfInsets(10, 8);
    body.group(std::move(band), bandFrame);
    const double deductions = entry.paye + entry.employeeNi + entry.employeePension + entry.otherDeductions;
    // Compared in whole pence, so binary noise far below a penny raises no warning. Gross pay of
    // 2000 less 330 gives 167000 pence; a net pay of 166999 would print the check. The PDF is
    // still produced, with the warning in it.
    const qint64 lessDeductions = pence::fromPounds(entry.grossPay - deductions);
    if (lessDeductions != net) {
        body.space(4);
        body.text(QStringLiteral("CHECK: gross less deductions is ") + money::total(lessDeductions)
                + QStringLiteral(", which does not match net pay. Do not issue this payslip."),
            theme.font(PdfFace::bold, 8), Qt::AlignLeft, kPayslipCheck);
    }

    // Employer money or tax relief alone is enough to show the box, even when the employee pays
    // nothing in.
    if (entry.employeePension + entry.employerPension + entry.pensionTaxRelief > 0) {
        QList<PayslipLine> pension;
        for (const auto& [label, amount] : QList<std::pair<QString, double>>{
                 {QStringLiteral("Your contribution (from pay)"), entry.employeePension},
                 {QStringLiteral("Tax relief added by the provider"), entry.pensionTaxRelief},
                 {QStringLiteral("Employer contribution"), entry.employerPension}}) {
            if (amount > 0)
                pension.append({label, payslipMoney(amount)});
        }
        // All three amounts reach the pension, though only the first comes out of pay: 50 + 12.50
        // + 30 gives 92.50.
        pension.append({QStringLiteral("Total into your pension"),
            payslipMoney(entry.employeePension + entry.pensionTaxRelief + entry.employerPension), true});
        if (!scheme.providerName.isEmpty())
            pension.append({QStringLiteral("Provider"), scheme.providerName, false, true, kPayslipNameWidth});
        // The wording follows the same tax relief setting as the pension label in deductionLines,
        // so the two must be changed together.
        pension.append({scheme.taxRelief == PensionTaxRelief::netPay
                ? QStringLiteral("Taken before tax, so relief is given at your own tax rate.")
                : QStringLiteral("Taken after tax; the provider reclaims basic-rate relief."),
            QString(), false, true});
        body.space(14);
        body.group(payslipBlock(QStringLiteral("Pension"), pension, theme));
    }
    // Either amount opens the box, so it has at least one row. The employer's pension appears here
    // as well as in the pension box, and neither figure enters the deductions or the net pay
    // check.
    if (entry.employerNi > 0 || entry.employerPension > 0) {
        QList<PayslipLine> employer;
        if (entry.employerNi > 0)
            employer.append({QStringLiteral("Employer National Insurance"), payslipMoney(entry.employerNi)});
        if (entry.employerPension > 0)
            employer.append({QStringLiteral("Employer pension"), payslipMoney(entry.employerPension)});
        body.space(14);
        body.group(payslipBlock(QStringLiteral("Employer contributions (not deducted from your pay)"), employer, theme));
    }
    body.space(14);
    // Shown for every payslip, zeros included. The figures are the entry's own running totals;
    // nothing is added up here.
    body.group(payslipBlock(QStringLiteral("Year to date"),
        {{QStringLiteral("Gross pay"), payslipMoney(entry.ytdGross)}, {QStringLiteral("Tax"), payslipMoney(entry.ytdTax)},
            {QStringLiteral("National Insurance"), payslipMoney(entry.ytdEmployeeNi)}},
        theme));
    return body;
}

// Does the whole layout and rendering in one call, from its arguments alone, which lets it run on
// a background thread.
QByteArray payslipPdf(const std::optional<Employee>& employee, const QString& shopName, const PayrollEntry& entry,
    const PensionSchemeConfig& scheme, const PayrollRun& run, const PdfTheme& theme)
{
    const QFont footFont = theme.font(PdfFace::regular, 8);
    // The foot callback ignores the page number, so its text is the same wherever it is drawn. It
    // holds its own copy of the font because it is moved into the document along with the flow.
    PdfFlow flow{kPayslipPage, kPayslipPage.margins, payslipBody(employee, shopName, entry, scheme, run, theme), {},
        [footFont](const PdfPageNumber&) {
            PdfColumn foot;
            foot.text(QStringLiteral("This payslip is an itemised pay statement. Keep it for your records."), footFont,
                Qt::AlignLeft, kPayslipFootColour);
            return foot;
        },
        0};
    PdfDocument document;
    document.addFlow(std::move(flow));
    return document.pdf();
}

} // namespace

// The arguments are taken by value and moved into the closure, so the background work refers to
// none of the caller's objects, and the caller may change or drop its own while the task is
// pending.
QCoro::Task<QByteArray> buildPayslipPdf(std::optional<Employee> employee, QString shopName, PayrollEntry entry,
    PensionSchemeConfig scheme, PayrollRun run)
{
    // Fetched before the work is handed over, so the background thread uses a copy and does not
    // call pdfTheme() itself.
    const PdfTheme theme = pdfTheme();
    auto build = [employee = std::move(employee), shopName = std::move(shopName), entry = std::move(entry),
                     scheme = std::move(scheme), run = std::move(run), theme] {
        return payslipPdf(employee, shopName, entry, scheme, run, theme);
    };
    co_return co_await platform::runInBackground(std::move(build));
}

// Builds the name from the employee's name and the payment date: "A. B-C" paid on 30 Apr 2025
// gives payslip_A_B_C_20250430.pdf, which then passes through safeFileName.
QString payslipFileName(const PayrollEntry& entry, const PayrollRun& run)
{
    QString name;
    // True while inside a run of characters other than letters and digits, so that the ". " in "A.
    // B" gives one underscore and not two. Letters of any script are kept.
    bool inRun = false;
    for (const QChar c : entry.employeeName) {
        if (c.isLetterOrNumber()) {
            name += c;
            inRun = false;
        } else if (!inRun) {
            name += u'_';
            inRun = true;
        }
    }
    // Year, month and day in this order, so one employee's payslips sort by payment date when
    // sorted by name.
    return safeFileName(QStringLiteral("payslip_") + name + u'_' + run.paymentDate.date().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".pdf"));
}

} // namespace ravelin
