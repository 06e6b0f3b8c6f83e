/*
 * Builds one editable row of a pay run and turns its text back into a payroll entry. The text of
 * the fields is the working state: the factories write figures into it with two decimals, and
 * toEntry() parses it again whenever the entry or the net is wanted. The ids and the pension tax
 * relief have no field, so members carry them through to toEntry().
 */
#include "screens/finance/payroll/payroll_entry_draft.h"

#include "platform/ids.h"
#include "services/people/pay_run_figures.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace ravelin::finance {

namespace {

constexpr int kDraftFieldWidth = 84;
constexpr int kDraftNameWidth = 150;

QString twoDecimals(double pounds) { return money::fixed(pounds, 2); }

} // namespace

// Indexed by Field, so the order must follow the enum. Each text also becomes the object name of
// its line edit and the sheet's column heading.
const std::array<const char*, PayrollEntryDraft::kFieldCount> PayrollEntryDraft::kHeadings = {
    "Gross", "Holiday*", "PAYE", "Emp NI", "Other", "Pension", "Er NI", "Er Pens"};

PayrollEntryDraft::PayrollEntryDraft(QString employeeId, QString employeeName, QString entryId, QWidget* parent)
    : QWidget(parent), employeeId_(std::move(employeeId)), employeeName_(std::move(employeeName)), entryId_(std::move(entryId))
{
    setObjectName(QStringLiteral("entryDraft"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    auto* name = new ui::ElidedLabel(employeeName_, this);
    name->setFixedWidth(kDraftNameWidth);
    row->addWidget(name);
    for (int i = 0; i < kFieldCount; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(kHeadings[std::size_t(i)]));
        edit->setAlignment(Qt::AlignRight);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        edit->setFixedWidth(kDraftFieldWidth);
        // setText() emits textChanged as typing does, so setFigure() also reaches the listeners,
        // though not when the text stays the same. showNet() runs first so that a listener of
        // edited() finds the new net in the label.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            showNet();
            emit edited();
        });
        fields_[std::size_t(i)] = edit;
        row->addWidget(edit);
    }
    net_ = new QLabel(this);
    net_->setObjectName(QStringLiteral("net"));
    net_->setTextFormat(Qt::PlainText);
    net_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    net_->setMinimumWidth(kDraftFieldWidth);
    row->addWidget(net_);
    row->addStretch(1);
}

PayrollEntryDraft* PayrollEntryDraft::fromEmployee(const Employee& employee, QWidget* parent)
{
    auto* draft = new PayrollEntryDraft(employee.id, employee.name, platform::uuidV4(), parent);
    // A salary of 30000 over 12 periods gives 2500.00. Without a positive salary Gross stays blank
    // rather than 0.00, which is how the sheet's Calculate tells a missing gross from a typed
    // zero.
    if (employee.annualSalary && *employee.annualSalary > 0)
        draft->setFigure(gross, *employee.annualSalary / periodsPerYearOf(employee.payFrequency));
    for (const Field zero : {paye, employeeNi, other, pension, employerNi, employerPension})
        draft->setFigure(zero, 0);
    draft->showNet();
    return draft;
}

PayrollEntryDraft* PayrollEntryDraft::fromEntry(const PayrollEntry& entry, QWidget* parent)
{
    auto* draft = new PayrollEntryDraft(entry.employeeId, entry.employeeName, entry.id, parent);
    draft->setFigure(gross, entry.grossPay);
    // toEntry() reads the blank back as 0, so leaving it out does not change the entry.
    if (entry.holidayPay > 0)
        draft->setFigure(holiday, entry.holidayPay);
    draft->setFigure(paye, entry.paye);
    draft->setFigure(employeeNi, entry.employeeNi);
    draft->setFigure(other, entry.otherDeductions);
    draft->setFigure(pension, entry.employeePension);
    draft->setFigure(employerNi, entry.employerNi);
    draft->setFigure(employerPension, entry.employerPension);
    draft->relief_ = entry.pensionTaxRelief;
    draft->showNet();
    return draft;
}

std::optional<double> PayrollEntryDraft::number(Field which) const
{
    bool ok = false;
    const double value = fields_[std::size_t(which)]->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

void PayrollEntryDraft::setFigure(Field which, double pounds) { fields_[std::size_t(which)]->setText(twoDecimals(pounds)); }

// Builds a whole entry from the current text, so that the row's net follows the same netPay() rule
// as a stored entry.
qint64 PayrollEntryDraft::netPence() const { return toEntry().netPay(); }

PayrollEntry PayrollEntryDraft::toEntry() const
{
    const auto read = [this](Field which) { return number(which).value_or(0); };
    PayrollEntry entry;
    entry.id = entryId_;
    entry.employeeId = employeeId_;
    entry.employeeName = employeeName_;
    entry.grossPay = read(gross);
    entry.holidayPay = read(holiday);
    entry.paye = read(paye);
    entry.employeeNi = read(employeeNi);
    entry.otherDeductions = read(other);
    entry.employeePension = read(pension);
    entry.employerNi = read(employerNi);
    entry.employerPension = read(employerPension);
    entry.pensionTaxRelief = relief_;
    entry.ytdGross = entry.grossPay;
    entry.ytdTax = entry.paye;
    entry.ytdEmployeeNi = entry.employeeNi;
    entry.ytdEmployerNi = entry.employerNi;
    entry.ytdEmployeePension = entry.employeePension;
    return entry;
}

void PayrollEntryDraft::showNet()
{
    if (net_)
        net_->setText(money::total(netPence()));
}

} // namespace ravelin::finance
