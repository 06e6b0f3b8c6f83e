/*
 * Builds the pay-run dialog and carries out calculating, saving and deleting. The rows' text
 * fields and the date fields hold the working state; draftRun() gathers them into a run, which
 * calculate() uses to find the earlier runs and save() hands to the write. An edited row redraws
 * the footer, and a changed payment date redraws the tax period line. Writes are coroutines that
 * can outlive the dialog, so their callbacks and warnings hold QPointers to it and to the window
 * behind it. setSaving() goes on before a write starts and off again when it fails.
 */
#include "screens/finance/payroll/payroll_run_sheet.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "platform/ids.h"
#include "providers/accounting_config_provider.h"
#include "providers/device_providers.h"
#include "providers/people/pay_run_save.h"
#include "providers/people/payroll_runs_provider.h"
#include "screens/finance/payroll/payroll_entry_draft.h"
#include "services/people/pay_run_figures.h"
#include "services/people/payroll_tax_rates.h"
#include "services/people/tax_year.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_delete.h"
#include "widgets/plain_label.h"
#include "widgets/sheet_write.h"
#include "widgets/transient_message.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::finance {

namespace {

// Shares of the parent window's height: with a window 1000 high the sheet opens at 950 and cannot
// be made lower than 500.
constexpr double kSheetOpenShare = 0.95;
constexpr double kSheetLeastShare = 0.5;
constexpr int kShortMessageMs = 4000;
constexpr int kNamingMessageMs = 8000;

QDateTime midnightOf(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

QDateEdit* sheetDateField(const QString& name, const QDate& day, QWidget* parent)
{
    auto* edit = new QDateEdit(day, parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    edit->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    edit->setDateRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
    return edit;
}

QString namesJoined(const QStringList& names) { return names.join(QStringLiteral(", ")); }

// 2025 gives "2025/26"; the remainder is padded to two digits, so 2099 gives "2099/00".
QString taxYearText(int year) { return QStringLiteral("%1/%2").arg(year).arg((year + 1) % 100, 2, 10, QLatin1Char('0')); }

// The save, and then what the tax authority already holds otherwise, shown over the
// window the sheet was opened on (the sheet has closed by then).
QCoro::Task<> savedWithWarnings(
    state::ProviderContainer& container, PayrollRun run, QList<Employee> employees, QPointer<QWidget> window)
{
    // The run, the employees and the pointer are taken by value because the coroutine keeps
    // running after its caller returns; the container is a reference and must outlive the write.
    // An exception from the save leaves here before the warning is reached.
    const PayRunSaveOutcome outcome = co_await savePayRun(container, std::move(run), std::move(employees));
    if (!outcome.alreadySent.isEmpty() && window)
        ui::showTransientMessage(window, outcome.alreadySent.join(u' '), ui::MessageTone::Warning, kNamingMessageMs);
}

// Works as savedWithWarnings() does, but needs just the run's id, which the coroutine holds
// itself.
QCoro::Task<> deletedWithWarnings(state::ProviderContainer& container, QString runId, QPointer<QWidget> window)
{
    const PayRunSaveOutcome outcome = co_await deletePayRun(container, std::move(runId));
    if (!outcome.alreadySent.isEmpty() && window)
        ui::showTransientMessage(window, outcome.alreadySent.join(u' '), ui::MessageTone::Warning, kNamingMessageMs);
}

} // namespace

PayrollRunSheet::PayrollRunSheet(
    state::ProviderContainer& container, QList<Employee> employees, std::optional<PayrollRun> run, QWidget* parent)
    : QDialog(parent), container_(container), employees_(std::move(employees)), existing_(run.has_value())
{
    setObjectName(QStringLiteral("payrollRunSheet"));
    setWindowTitle(existing_ ? QStringLiteral("Edit Pay Run") : QStringLiteral("New Pay Run"));
    setModal(true);
    const int windowHeight = parent && parent->window() ? parent->window()->height() : 800;
    setMinimumHeight(int(windowHeight * kSheetLeastShare));
    resize(1100, int(windowHeight * kSheetOpenShare));
    runId_ = existing_ ? run->id : platform::uuidV4();
    createdAt_ = existing_ ? run->createdAt : container_.read(clockProvider)();
    // build() has to come before showTotals() and showTaxPeriod(), which write into labels it
    // makes and leaves blank.
    build(run);
    showTotals();
    showTaxPeriod();
}

void PayrollRunSheet::build(const std::optional<PayrollRun>& run)
{
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    bar->addWidget(ui::boldPlainLabel(windowTitle(), this), 1);
    calculate_ = new QPushButton(QStringLiteral("Calculate"), this);
    calculate_->setObjectName(QStringLiteral("calculate"));
    connect(calculate_, &QPushButton::clicked, this, &PayrollRunSheet::calculate);
    bar->addWidget(calculate_);
    // A new run has nothing stored to delete, so delete_ stays null and setSaving() has to test
    // it.
    if (existing_) {
        delete_ = new QToolButton(this);
        delete_->setObjectName(QStringLiteral("deleteRun"));
        delete_->setIcon(ui::materialIcon(QStringLiteral("delete"), design::errorColour(palette())));
        delete_->setToolTip(QStringLiteral("Delete"));
        connect(delete_, &QToolButton::clicked, this, &PayrollRunSheet::confirmDelete);
        bar->addWidget(delete_);
    }
    save_ = new ui::BusyButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("saveRun"));
    connect(save_, &QPushButton::clicked, this, &PayrollRunSheet::save);
    bar->addWidget(save_);
    column->addLayout(bar);

    const QDate today = container_.read(clockProvider)().date();
    // First and last day of the current month. On 10 February 2024 the first is 1 February, a
    // month on is 1 March, and a day back gives 29 February, so month lengths need no table.
    const QDate first(today.year(), today.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    auto* dates = new QHBoxLayout;
    const auto addDate = [&](const QString& label, const QString& name, const QDate& day) {
        auto* box = new QVBoxLayout;
        box->addWidget(ui::plainLabel(label, this));
        QDateEdit* edit = sheetDateField(name, day, this);
        box->addWidget(edit);
        dates->addLayout(box);
        return edit;
    };
    periodStart_ = addDate(QStringLiteral("Period start"), QStringLiteral("periodStart"), run ? run->periodStart.date() : first);
    periodEnd_ = addDate(QStringLiteral("Period end"), QStringLiteral("periodEnd"), run ? run->periodEnd.date() : last);
    paymentDate_ = addDate(QStringLiteral("Payment date"), QStringLiteral("paymentDate"), run ? run->paymentDate.date() : last);
    dates->addStretch(1);
    column->addLayout(dates);
    connect(paymentDate_, &QDateEdit::dateChanged, this, &PayrollRunSheet::showTaxPeriod);
    saveMessage_ = ui::plainLabel(QString(), this);
    saveMessage_->setObjectName(QStringLiteral("saveMessage"));
    saveMessage_->setWordWrap(true);
    saveMessage_->setStyleSheet(design::errorTextStyle(palette()));
    saveMessage_->hide();
    column->addWidget(saveMessage_);
    taxPeriod_ = ui::plainLabel(QString(), this);
    taxPeriod_->setObjectName(QStringLiteral("taxPeriod"));
    column->addWidget(taxPeriod_);

    auto* headings = new QHBoxLayout;
    auto* employee = ui::boldPlainLabel(QStringLiteral("Employee"), this);
    // 150 and 84 repeat kDraftNameWidth and kDraftFieldWidth of the rows; changing one side alone
    // would shift the headings off their columns.
    employee->setFixedWidth(150);
    headings->addWidget(employee);
    for (const char* heading : PayrollEntryDraft::kHeadings) {
        QLabel* label = ui::boldPlainLabel(QString::fromLatin1(heading), this);
        label->setFixedWidth(84);
        label->setAlignment(Qt::AlignRight);
        headings->addWidget(label);
    }
    QLabel* net = ui::boldPlainLabel(QStringLiteral("Net"), this);
    net->setAlignment(Qt::AlignRight);
    headings->addWidget(net);
    headings->addStretch(1);
    column->addLayout(headings);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* host = new QWidget(scroll);
    auto* list = new QVBoxLayout(host);
    // An edited run takes its rows from its own entries, not from the employees: an employee
    // without an entry gets no row, and an entry whose employee is not in the list keeps its row,
    // though calculate() passes it over. A new run gets a row per employee.
    if (run) {
        for (const PayrollEntry& entry : run->entries)
            rows_.append(PayrollEntryDraft::fromEntry(entry, host));
    } else {
        for (const Employee& each : employees_)
            rows_.append(PayrollEntryDraft::fromEmployee(each, host));
    }
    for (PayrollEntryDraft* row : std::as_const(rows_)) {
        list->addWidget(row);
        // Connected after the factories have written their figures, so filling the rows does not
        // redraw the footer once per field.
        connect(row, &PayrollEntryDraft::edited, this, &PayrollRunSheet::showTotals);
    }
    list->addStretch(1);
    scroll->setWidget(host);
    column->addWidget(scroll, 1);
    column->addWidget(ui::plainLabel(
        QStringLiteral("* Holiday is the part of Gross that is holiday pay — it is already included, not added on top."), this));
    column->addWidget(ui::plainLabel(QStringLiteral("Notes (optional)"), this));
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("notes"));
    notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 12);
    if (run && run->notes)
        notes_->setPlainText(*run->notes);
    column->addWidget(notes_);

    auto* footer = new QHBoxLayout;
    // The label text is the key by which showTotals() and footerTotal() find a figure, so renaming
    // one here means renaming it there.
    for (const char* label : {"Gross", "Holiday", "PAYE", "Emp NI", "Other", "Pension", "Er NI", "Er Pens", "Net pay"}) {
        auto* cell = new QVBoxLayout;
        cell->addWidget(ui::plainLabel(QString::fromLatin1(label), this));
        QLabel* figure = ui::boldPlainLabel(QString(), this);
        cell->addWidget(figure);
        footer->addLayout(cell);
        totals_.append({QString::fromLatin1(label), figure});
    }
    column->addLayout(footer);
}

// The pointer leads into employees_, which nothing changes after the constructor; it is null for
// an id not in the list.
const Employee* PayrollRunSheet::employeeOf(const QString& id) const
{
    for (const Employee& employee : employees_) {
        if (employee.id == id)
            return &employee;
    }
    return nullptr;
}

QString PayrollRunSheet::footerTotal(const QString& label) const
{
    for (const auto& [name, figure] : totals_) {
        if (name == label)
            return figure->text();
    }
    return {};
}

// isHidden() tells whether the label itself was hidden, whereas isVisible() would also be false
// while the sheet is not on screen.
QString PayrollRunSheet::saveMessage() const { return saveMessage_->isHidden() ? QString() : saveMessage_->text(); }

void PayrollRunSheet::showTotals()
{
    using Field = PayrollEntryDraft::Field;
    const QList<std::pair<QString, Field>> columns{{QStringLiteral("Gross"), Field::gross},
        {QStringLiteral("Holiday"), Field::holiday}, {QStringLiteral("PAYE"), Field::paye},
        {QStringLiteral("Emp NI"), Field::employeeNi}, {QStringLiteral("Pension"), Field::pension},
        {QStringLiteral("Er NI"), Field::employerNi}, {QStringLiteral("Er Pens"), Field::employerPension}};
    for (const auto& [name, field] : columns) {
        // Each row's figure is turned into whole pence before adding, so binary fractions do not
        // build up over the rows: 0.10 and 0.20 are added as 10 and 20 pence. A blank or
        // unreadable field adds 0.
        qint64 sum = 0;
        for (const PayrollEntryDraft* row : std::as_const(rows_))
            sum = pence::add(sum, pence::fromPounds(row->number(field).value_or(0)));
        for (auto& [label, figure] : totals_) {
            if (label == name)
                figure->setText(money::total(sum));
        }
    }
    qint64 net = 0;
    for (const PayrollEntryDraft* row : std::as_const(rows_))
        net = pence::add(net, row->netPence());
    for (auto& [label, figure] : totals_) {
        if (label == u"Net pay")
            figure->setText(money::total(net));
    }
}

void PayrollRunSheet::showTaxPeriod()
{
    // One period number stands for the whole sheet: it follows the first employee's pay frequency,
    // or monthly when there are no employees.
    const PayFrequency frequency = employees_.isEmpty() ? PayFrequency::monthly : employees_.first().payFrequency;
    taxPeriod_->setText(QStringLiteral("Tax period %1  ·  Press Calculate to auto-fill PAYE & NI")
                            .arg(taxPeriodOf(paymentDate_->date(), frequency)));
}

PayrollRun PayrollRunSheet::draftRun() const
{
    PayrollRun run;
    run.id = runId_;
    run.periodStart = midnightOf(periodStart_->date());
    run.periodEnd = midnightOf(periodEnd_->date());
    run.paymentDate = midnightOf(paymentDate_->date());
    for (const PayrollEntryDraft* row : rows_)
        run.entries.append(row->toEntry());
    // Notes of nothing but spaces or line breaks are left unset rather than stored as an empty
    // text.
    const QString notes = notes_->toPlainText().trimmed();
    if (!notes.isEmpty())
        run.notes = notes;
    run.createdAt = createdAt_;
    return run;
}

// Reads each row's Gross, works out the deductions and writes them over whatever the fields held,
// including figures typed by hand; Holiday and Other are left alone. Employees with something to
// point out are gathered into lists, and one message at the end names them.
void PayrollRunSheet::calculate()
{
    using Field = PayrollEntryDraft::Field;
    const QDate paid = paymentDate_->date();
    // The draft is passed with its dates as they stand on screen, so the earlier runs are chosen
    // for the run being edited and not for its stored form.
    const QList<PayrollRun> earlier = earlierRunsOf(draftRun(), container_.read(payrollRunsProvider));
    const PensionSchemeConfig scheme = container_.read(accountingConfigProvider).config.pension;
    int count = 0;
    QStringList noGross;
    QStringList notRecognised;
    QStringList scottish;
    QStringList unknownCategory;
    bool otherYear = false;
    for (PayrollEntryDraft* row : std::as_const(rows_)) {
        const Employee* employee = employeeOf(row->employeeId());
        if (!employee)
            continue;
        std::optional<double> gross = row->number(Field::gross);
        // A typed 0 is a gross of 0 and is calculated; the salary steps in just for a blank or
        // unreadable field.
        if (!gross) {
            if (!employee->annualSalary || *employee->annualSalary <= 0) {
                noGross.append(employee->name);
                continue;
            }
            // The salary's share is written into Gross, so that what is saved is what
            // the tax was worked out on.
            row->setFigure(Field::gross, *employee->annualSalary / periodsPerYearOf(employee->payFrequency));
            // The field now holds two decimals: 25000 over 12 periods was written as 2083.33, and
            // that, not 2083.333…, goes into the tax.
            gross = row->number(Field::gross);
        }
        const RowFigures figures =
            calculateRow(*employee, *gross, paid, yearToDateBefore(employee->id, earlier), scheme);
        row->setFigure(Field::paye, figures.paye);
        row->setFigure(Field::employeeNi, figures.employeeNi);
        row->setFigure(Field::employerNi, figures.employerNi);
        row->setFigure(Field::pension, figures.employeePension);
        row->setFigure(Field::employerPension, figures.employerPension);
        row->setPensionTaxRelief(figures.pensionTaxRelief);
        // There is one reading per employee, so a tax code puts a name in at most one of these two
        // lists; the NI category is tested apart and can name the same employee again.
        if (figures.taxCodeReading == TaxCodeInfo::Reading::notRecognised)
            notRecognised.append(employee->name + QStringLiteral(" (") + employee->taxCode.value_or(QString()) + u')');
        else if (figures.taxCodeReading == TaxCodeInfo::Reading::scottish)
            scottish.append(employee->name);
        if (figures.unknownCategory)
            unknownCategory.append(employee->name + QStringLiteral(" (") + employee->niCategory + u')');
        otherYear = otherYear || figures.ratesOfAnotherYear;
        ++count;
    }
    showTotals();
    QString message = QStringLiteral("Calculated for %1 employees").arg(count);
    if (!noGross.isEmpty()) {
        message += QStringLiteral(". No gross pay for ") + namesJoined(noGross)
            + QStringLiteral(" — enter one or use \"Fill from hours\"");
    }
    if (!notRecognised.isEmpty())
        message += QStringLiteral(". Tax code not recognised, so no tax taken: ") + namesJoined(notRecognised);
    if (!scottish.isEmpty())
        message += QStringLiteral(". Scottish tax code, whose rates are not held, so no tax taken: ") + namesJoined(scottish);
    if (!unknownCategory.isEmpty())
        message += QStringLiteral(". NI category not known, worked out as A: ") + namesJoined(unknownCategory);
    // The rates record tells which year it belongs to. If 2030 is asked for and the set returned
    // is that of 2027, the text names 2030/31 and 2027/28.
    if (otherYear) {
        const int year = taxYearStartFor(paid);
        message += QStringLiteral(". No tax and NI rates are held for %1: those of %2 were used")
                       .arg(taxYearText(year), taxYearText(payrollTaxRatesFor(year).taxYear));
    }
    // A single name or a borrowed tax year is enough to turn the message into a warning and double
    // its time from 4000 to 8000 ms.
    const bool named = !noGross.isEmpty() || !notRecognised.isEmpty() || !scottish.isEmpty() || !unknownCategory.isEmpty()
        || otherYear;
    calculateMessage_ = message;
    calculateMessageMs_ = named ? kNamingMessageMs : kShortMessageMs;
    ui::showTransientMessage(this, message, named ? ui::MessageTone::Warning : ui::MessageTone::Normal, calculateMessageMs_);
}

// Closing and typing stay possible during a write; Save, Calculate and Delete are held back.
void PayrollRunSheet::setSaving(bool saving)
{
    save_->setBusy(saving);
    calculate_->setEnabled(!saving);
    if (delete_)
        delete_->setEnabled(!saving);
}

void PayrollRunSheet::showSaveMessage(const QString& text)
{
    saveMessage_->setText(text);
    saveMessage_->setVisible(!text.isEmpty());
}

void PayrollRunSheet::save()
{
    if (save_->isBusy())
        return;
    // A period of one day is allowed. A refused one shows its reason under the dates, and nothing
    // is written.
    if (periodEnd_->date() < periodStart_->date()) {
        showSaveMessage(QStringLiteral("The period ends before it starts."));
        return;
    }
    showSaveMessage(QString());
    // Busy goes on before the write is called, because a QCoro task starts running at once.
    setSaving(true);
    const QPointer<QWidget> window = parentWidget() ? parentWidget()->window() : nullptr;
    const QPointer<PayrollRunSheet> self(this);
    // draftRun() is evaluated here, so what is typed while the write runs is not part of it. The
    // callback returns false when the sheet is gone and there is nothing to show the failure on,
    // and true once it has shown it and made Save usable again.
    ui::startSheetWrite(this, save_, savedWithWarnings(container_, draftRun(), employees_, window), QStringLiteral("Save failed"),
        QStringLiteral("pay-run-save"), [self](const std::exception_ptr& failure) {
            if (!self)
                return false;
            self->setSaving(false);
            self->showSaveMessage(QStringLiteral("Save failed: ") + errorMessage(failure));
            return true;
        });
}

void PayrollRunSheet::confirmDelete()
{
    const QPointer<PayrollRunSheet> self(this);
    ui::confirmDelete(this, QStringLiteral("Delete pay run?"),
        QStringLiteral("This will permanently delete this pay run. This cannot be undone."), [self] {
            // The sheet may have been destroyed while the question was open.
            if (!self)
                return;
            const QPointer<QWidget> window = self->parentWidget() ? self->parentWidget()->window() : nullptr;
            self->setSaving(true);
            // No button is passed, as Delete is a plain tool button without a busy state;
            // setSaving() puts Save in that state instead. The callback works as in save().
            ui::startSheetWrite(self, nullptr, deletedWithWarnings(self->container_, self->runId_, window),
                QStringLiteral("Delete failed"), QStringLiteral("pay-run-delete"), [self](const std::exception_ptr& failure) {
                    if (!self)
                        return false;
                    self->setSaving(false);
                    self->showSaveMessage(QStringLiteral("Delete failed: ") + errorMessage(failure));
                    return true;
                });
        });
}

} // namespace ravelin::finance
