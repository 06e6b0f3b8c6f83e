#include "screens/suppliers/compliance_tab.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/suppliers/check_history_row.h"
#include "screens/suppliers/company_house_panel.h"
#include "screens/suppliers/outcome_banner.h"
#include "screens/suppliers/section_card.h"
#include "state/provider_container.h"
#include "utils/suppliers/awrs_reference.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

const QString kAwrsHelp = QStringLiteral("15 characters, from the supplier's invoice");
const QString kAwrsError = QStringLiteral("Not a valid AWRS reference \u2014 15 characters, e.g. XXAW00000123456");
const QString kSaveFirst = QStringLiteral("Save the supplier first to run a check.");

QLabel* wrapped(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

void showBanner(OutcomeBanner* banner, const DueDiligenceCheck* check)
{
    banner->setVisible(check != nullptr);
    if (check)
        banner->showCheck(*check);
}

} // namespace

ComplianceTab::ComplianceTab(state::ProviderContainer& container, std::function<QCoro::Task<>()> saveFirst,
    std::function<void()> markChanged, QWidget* parent)
    : QWidget(parent), container_(container), saveFirst_(std::move(saveFirst)), markChanged_(std::move(markChanged))
{
    setObjectName(QStringLiteral("complianceTab"));
    auto* column = new QVBoxLayout(this);
    auto* companyCard = new SectionCard(QStringLiteral("Company information"), QStringLiteral("domain"), this);
    companyCard->addChild(wrapped(QStringLiteral("HMRC due diligence asks that you know who you are trading with. These details "
                                             "support that, and appear on each verification certificate.\n\nEnter the "
                                             "registered legal name where it differs from the name the shop uses: the checks "
                                             "below are recorded against it, and HMRC answers with the registered name \u2014 so "
                                             "without it a legitimate supplier can be flagged as a name mismatch."),
        companyCard));
    auto* company = new QFormLayout;
    fields_.companyRegNumber = addField(company, QStringLiteral("Company registration number"), QStringLiteral("companyRegNumber"));
    fields_.companyRegNumber->setPlaceholderText(QStringLiteral("e.g. SC123456"));
    fields_.legalName = addField(company, QStringLiteral("Registered legal name"), QStringLiteral("legalName"));
    fields_.legalName->setToolTip(QStringLiteral("If different from the name above"));
    fields_.tradingName = addField(company, QStringLiteral("Trading name"), QStringLiteral("tradingName"));
    fields_.tradingName->setToolTip(QStringLiteral("If different from the legal name"));
    fields_.registeredAddress = new QPlainTextEdit(this);
    fields_.registeredAddress->setObjectName(QStringLiteral("registeredAddress"));
    fields_.registeredAddress->setTabChangesFocus(true);
    const QMargins frame = fields_.registeredAddress->contentsMargins();
    fields_.registeredAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fields_.registeredAddress->setFixedHeight(3 * fields_.registeredAddress->fontMetrics().lineSpacing()
        + int(2 * fields_.registeredAddress->document()->documentMargin()) + frame.top() + frame.bottom());
    connect(fields_.registeredAddress, &QPlainTextEdit::textChanged, this, &ComplianceTab::refresh);
    company->addRow(QStringLiteral("Registered address"), fields_.registeredAddress);
    companyCard->addChildLayout(company);
    lookup_ = new QPushButton(QStringLiteral("Look up at Companies House"), this);
    lookup_->setObjectName(QStringLiteral("companyLookup"));
    connect(lookup_, &QPushButton::clicked, this,
        [this] { platform::startDetached(lookUpCompany(), QStringLiteral("compliance company lookup")); });
    companyCard->addChild(lookup_);
    panel_ = new CompanyHousePanel(this);
    connect(panel_, &CompanyHousePanel::copyRequested, this, &ComplianceTab::copyCompanyDetails);
    companyCard->addChild(panel_);
    column->addWidget(companyCard);

    auto* awrsCard = new SectionCard(QStringLiteral("AWRS verification"), QStringLiteral("verified_user"), this);
    awrsCard->addChild(wrapped(QStringLiteral("Because the shop buys alcohol for resale, HMRC expects it to show each supplier "
                                             "is an approved wholesaler. The AWRS reference is printed on the supplier's "
                                             "invoices \u2014 it is the only way to look them up, as HMRC's register cannot be "
                                             "searched by name."),
        awrsCard));
    auto* awrs = new QFormLayout;
    fields_.awrsUrn = addField(awrs, QStringLiteral("AWRS reference (URN)"), QStringLiteral("awrsUrn"));
    fields_.awrsUrn->setPlaceholderText(QStringLiteral("XXAW00000123456"));
    awrsCard->addChildLayout(awrs);
    awrsHelper_ = ui::plainLabel(kAwrsHelp, this);
    awrsHelper_->setObjectName(QStringLiteral("awrsHelper"));
    awrsCard->addChild(awrsHelper_);
    awrsUnsaved_ = ui::plainLabel(kSaveFirst, this);
    awrsCard->addChild(awrsUnsaved_);
    awrsCheck_ = new QPushButton(QStringLiteral("Check with HMRC"), this);
    awrsCheck_->setObjectName(QStringLiteral("awrsCheck"));
    connect(awrsCheck_, &QPushButton::clicked, this, [this] { platform::startDetached(checkAwrs(), QStringLiteral("compliance AWRS check")); });
    awrsCard->addChild(awrsCheck_);
    awrsNote_ = ui::plainLabel(QStringLiteral("Add the reference above to enable checking."), this);
    awrsCard->addChild(awrsNote_);
    awrsBanner_ = new OutcomeBanner(this);
    awrsBanner_->setObjectName(QStringLiteral("awrsBanner"));
    awrsCard->addChild(awrsBanner_);
    column->addWidget(awrsCard);

    auto* vatCard = new SectionCard(QStringLiteral("VAT verification"), QStringLiteral("receipt_long"), this);
    vatCard->addChild(wrapped(QStringLiteral("Checking a VAT registration uses HMRC's own API, which returns a consultation "
                                             "number \u2014 HMRC's proof that the check was made on that date. That is stronger "
                                             "evidence than a screenshot, and it is stored on the certificate."),
        vatCard));
    auto* vat = new QFormLayout;
    fields_.vatNumber = addField(vat, QStringLiteral("VAT registration number"), QStringLiteral("vatNumber"));
    fields_.vatNumber->setToolTip(QStringLiteral("From the supplier's invoice \u2014 an import can fill this in for you"));
    vatCard->addChildLayout(vat);
    vatUnsaved_ = ui::plainLabel(kSaveFirst, this);
    vatCard->addChild(vatUnsaved_);
    vatCheck_ = new QPushButton(QStringLiteral("Check VAT number with HMRC"), this);
    vatCheck_->setObjectName(QStringLiteral("vatCheck"));
    connect(vatCheck_, &QPushButton::clicked, this, [this] { platform::startDetached(checkVat(), QStringLiteral("compliance VAT check")); });
    vatCard->addChild(vatCheck_);
    vatNote_ = ui::plainLabel(QStringLiteral("Add the VAT number above to enable checking."), this);
    vatCard->addChild(vatNote_);
    vatBanner_ = new OutcomeBanner(this);
    vatBanner_->setObjectName(QStringLiteral("vatBanner"));
    vatCard->addChild(vatBanner_);
    column->addWidget(vatCard);

    auto* historyCard = new SectionCard(QStringLiteral("Check history"), QStringLiteral("history"), this);
    noChecks_ = ui::plainLabel(QStringLiteral("No checks recorded yet."), this);
    historyCard->addChild(noChecks_);
    history_ = new QWidget(this);
    history_->setObjectName(QStringLiteral("checkHistory"));
    auto* rows = new QVBoxLayout(history_);
    rows->setContentsMargins(0, 0, 0, 0);
    historyCard->addChild(history_);
    column->addWidget(historyCard);
    column->addStretch(1);

    ui::follow(this, container_, suppliersProvider, [this](const QList<Supplier>&) {
        QTimer::singleShot(0, this, &ComplianceTab::adoptStored);
        refresh();
    });
    ui::follow(this, container_, dueDiligenceProvider, [this](const QList<DueDiligenceCheck>&) { refresh(); });
    ui::follow(this, container_, companyRecordsProvider, [this](const QHash<QString, CompanyRecord>&) { refresh(); });
}

QLineEdit* ComplianceTab::addField(QFormLayout* layout, const QString& label, const QString& name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    connect(edit, &QLineEdit::textChanged, this, &ComplianceTab::refresh);
    layout->addRow(label, edit);
    return edit;
}

void ComplianceTab::setSupplierId(std::optional<QString> id)
{
    supplierId_ = std::move(id);
    refresh();
}

std::optional<Supplier> ComplianceTab::supplier() const
{
    if (!supplierId_)
        return std::nullopt;
    for (const Supplier& s : container_.read(suppliersProvider)) {
        if (s.id == *supplierId_)
            return s;
    }
    return std::nullopt;
}

QList<DueDiligenceCheck> ComplianceTab::checks() const
{
    QList<DueDiligenceCheck> mine;
    if (!supplierId_)
        return mine;
    for (const DueDiligenceCheck& check : container_.read(dueDiligenceProvider)) {
        if (check.supplierId == *supplierId_)
            mine << check;
    }
    return mine;
}

std::optional<CompanyRecord> ComplianceTab::storedCompany() const
{
    if (!supplierId_)
        return std::nullopt;
    const QHash<QString, CompanyRecord> records = container_.read(companyRecordsProvider);
    const auto found = records.constFind(*supplierId_);
    return found == records.cend() ? std::nullopt : std::optional<CompanyRecord>(*found);
}

std::optional<CompanyLookupResult> ComplianceTab::displayedCompany() const
{
    if (displayOnly_)
        return displayOnly_;
    if (const std::optional<CompanyRecord> stored = storedCompany())
        return stored->toLookupResult();
    return std::nullopt;
}

void ComplianceTab::adoptStored()
{
    const std::optional<Supplier> held = supplier();
    if (!held)
        return;
    if (held->awrsUrn && !held->awrsUrn->isEmpty() && fields_.awrsUrn->text().trimmed().isEmpty())
        fields_.awrsUrn->setText(*held->awrsUrn);
    if (held->vatNumber && !held->vatNumber->isEmpty() && fields_.vatNumber->text().trimmed().isEmpty())
        fields_.vatNumber->setText(*held->vatNumber);
}

void ComplianceTab::refresh()
{
    const QString awrs = fields_.awrsUrn->text();
    const bool awrsBlank = awrs.trimmed().isEmpty();
    const bool awrsValid = awrsBlank || isValidAwrsUrnFormat(awrs);
    awrsHelper_->setText(awrsValid ? kAwrsHelp : kAwrsError);
    const bool saved = supplierId_.has_value();
    awrsUnsaved_->setVisible(!saved);
    vatUnsaved_->setVisible(!saved);
    awrsCheck_->setVisible(saved);
    vatCheck_->setVisible(saved);
    awrsCheck_->setText(awrsRunning_ ? QStringLiteral("Checking\u2026") : QStringLiteral("Check with HMRC"));
    awrsCheck_->setEnabled(!awrsRunning_ && !awrsBlank && awrsValid);
    awrsNote_->setVisible(saved && awrsBlank);
    const bool vatBlank = fields_.vatNumber->text().trimmed().isEmpty();
    vatCheck_->setText(vatRunning_ ? QStringLiteral("Checking\u2026") : QStringLiteral("Check VAT number with HMRC"));
    vatCheck_->setEnabled(!vatRunning_ && !vatBlank);
    vatNote_->setVisible(saved && vatBlank);
    lookup_->setText(lookupRunning_ ? QStringLiteral("Looking up\u2026") : QStringLiteral("Look up at Companies House"));
    lookup_->setEnabled(!lookupRunning_ && !fields_.companyRegNumber->text().trimmed().isEmpty());

    const QList<DueDiligenceCheck> mine = checks();
    const auto newest = [&mine](CheckType type) -> const DueDiligenceCheck* {
        const DueDiligenceCheck* found = nullptr;
        for (const DueDiligenceCheck& check : mine) {
            if (check.type == type && (!found || check.checkedAt > found->checkedAt))
                found = &check;
        }
        return found;
    };
    showBanner(awrsBanner_, newest(CheckType::awrs));
    showBanner(vatBanner_, newest(CheckType::vat));
    const std::optional<CompanyLookupResult> company = displayedCompany();
    if (company) {
        const std::optional<CompanyRecord> stored = storedCompany();
        panel_->showCompany(*company, stored ? std::optional<QDateTime>(stored->fetchedAt) : std::nullopt);
    }
    panel_->setVisible(company.has_value());
    noChecks_->setText(mine.isEmpty() ? QStringLiteral("No checks recorded yet.")
                                      : QStringLiteral("Every check is kept permanently \u2014 HMRC records must be retained for 6 "
                                                       "years, so nothing here can be deleted. A correction is a new check, never "
                                                       "an edit of an old one."));
    noChecks_->setWordWrap(true);
    rebuildHistory(mine);
    history_->setVisible(!mine.isEmpty());
}

void ComplianceTab::rebuildHistory(const QList<DueDiligenceCheck>& mine)
{
    bool same = rows_.size() == mine.size();
    for (qsizetype i = 0; same && i < mine.size(); ++i)
        same = rows_.at(i)->check().id == mine.at(i).id;
    if (same) {
        for (qsizetype i = 0; i < mine.size(); ++i)
            rows_.at(i)->setCheck(mine.at(i));
        return;
    }
    // A row may be in the middle of its own button's signal: it goes once that is over.
    for (CheckHistoryRow* row : std::as_const(rows_)) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    for (const DueDiligenceCheck& check : mine) {
        auto* row = new CheckHistoryRow(container_, check, history_);
        history_->layout()->addWidget(row);
        rows_ << row;
    }
}

QString ComplianceTab::awrsHelperText() const { return awrsHelper_->text(); }

QString ComplianceTab::awrsBannerText() const
{
    return awrsBanner_->isVisibleTo(this) ? awrsBanner_->lines().join(QLatin1Char('\n')) : QString();
}

QList<CheckHistoryRow*> ComplianceTab::historyRows() const { return rows_; }

QStringList ComplianceTab::historyLines() const
{
    QStringList lines;
    for (const CheckHistoryRow* row : rows_)
        lines << row->lines().join(QStringLiteral(" \u00b7 "));
    return lines;
}

QList<QPushButton*> ComplianceTab::certificateButtons() const
{
    QList<QPushButton*> buttons;
    for (const CheckHistoryRow* row : rows_)
        buttons << row->certificateButton();
    return buttons;
}

void ComplianceTab::copyCompanyDetails()
{
    const std::optional<CompanyLookupResult> company = displayedCompany();
    if (!company) {
        say(QStringLiteral("No Companies House record to copy \u2014 run the lookup first"));
        return;
    }
    const CompanyProfile& profile = company->profile;
    if (profile.companyName)
        fields_.legalName->setText(*profile.companyName);
    if (profile.companyNumber)
        fields_.companyRegNumber->setText(*profile.companyNumber);
    if (profile.registeredOfficeAddress)
        fields_.registeredAddress->setPlainText(*profile.registeredOfficeAddress);
    markChanged_();
    say(QStringLiteral("Company details copied to the supplier record"));
}

void ComplianceTab::say(const QString& text) { ui::showTransientMessage(this, text); }

QCoro::Task<> ComplianceTab::checkAwrs()
{
    QPointer self(this);
    awrsRunning_ = true;
    refresh();
    std::optional<QString> message;
    try {
        // The check reads the stored record: what is typed is written first.
        QCoro::Task<> saving = saveFirst_();
        co_await std::move(saving);
        const std::optional<Supplier> held = self ? supplier() : std::nullopt;
        if (held) {
            const std::shared_ptr<DueDiligenceRuns> runs = container_.read(dueDiligenceRunsProvider);
            QCoro::Task<DueDiligenceCheck> running = runs->runAwrsCheck(*held);
            const DueDiligenceCheck check = co_await std::move(running);
            message = held->name + QStringLiteral(": ") + checkOutcomeLabel(check.outcome);
        }
    } catch (...) {
        message = QStringLiteral("AWRS check failed: ") + errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    awrsRunning_ = false;
    refresh();
    if (message)
        say(*message);
}

QCoro::Task<> ComplianceTab::checkVat()
{
    QPointer self(this);
    vatRunning_ = true;
    refresh();
    std::optional<QString> message;
    try {
        QCoro::Task<> saving = saveFirst_();
        co_await std::move(saving);
        const std::optional<Supplier> held = self ? supplier() : std::nullopt;
        if (held) {
            const std::shared_ptr<DueDiligenceRuns> runs = container_.read(dueDiligenceRunsProvider);
            QCoro::Task<CheckRun> running = runs->runVatCheck(*held);
            const CheckRun run = co_await std::move(running);
            message = run.check ? held->name + QStringLiteral(": ") + checkOutcomeLabel(run.check->outcome) : run.notMade;
        }
    } catch (...) {
        message = QStringLiteral("VAT check failed: ") + errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    vatRunning_ = false;
    refresh();
    if (message)
        say(*message);
}

QCoro::Task<> ComplianceTab::lookUpCompany()
{
    const QString number = fields_.companyRegNumber->text().trimmed();
    if (number.isEmpty())
        co_return;
    QPointer self(this);
    lookupRunning_ = true;
    refresh();
    QString message;
    try {
        const std::shared_ptr<DueDiligenceRuns> runs = container_.read(dueDiligenceRunsProvider);
        if (!supplierId_) {
            QCoro::Task<CompanyLookupAnswer> running = runs->lookupCompany(number);
            const CompanyLookupAnswer answer = co_await std::move(running);
            if (!answer.company) {
                message = answer.errorMessage.value_or(QStringLiteral("Company lookup failed."));
                if (self)
                    displayOnly_.reset();
            } else if (self) {
                displayOnly_ = *answer.company;
            }
        } else {
            QCoro::Task<> saving = saveFirst_();
            co_await std::move(saving);
            std::optional<Supplier> held = self ? supplier() : std::nullopt;
            if (held) {
                if (held->companyRegNumber.value_or(QString()).trimmed() != number)
                    held->companyRegNumber = number;
                QCoro::Task<CheckRun> running = runs->runCompaniesHouseCheck(*held);
                const CheckRun run = co_await std::move(running);
                const std::optional<DueDiligenceCheck>& check = run.check;
                if (!check)
                    message = run.notMade;
                else if (check->outcome == CheckOutcome::error)
                    message = check->errorMessage.value_or(QStringLiteral("Company lookup failed."));
                else if (check->outcome == CheckOutcome::approved)
                    message = QStringLiteral("Companies House record saved.");
                else
                    message = QStringLiteral("Companies House: ") + checkOutcomeLabel(check->outcome);
            }
        }
    } catch (...) {
        message = QStringLiteral("Company lookup failed: ") + errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    lookupRunning_ = false;
    refresh();
    if (!message.isEmpty())
        say(message);
}

} // namespace ravelin::suppliers
