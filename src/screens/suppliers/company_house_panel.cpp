#include "screens/suppliers/company_house_panel.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "screens/suppliers/company_accounts_table.h"
#include "screens/suppliers/compliance_look.h"
#include "utils/suppliers/sic_codes.h"
#include "widgets/plain_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

// The width of the captions' column.
constexpr int kCaptionWidth = 130;

QString dayOf(const std::optional<QDateTime>& value) { return value ? complianceDay(*value) : QString(); }

QString officerLine(const CompanyOfficer& officer)
{
    QString line = officer.name && !officer.name->isEmpty() ? *officer.name : QStringLiteral("(unnamed)");
    if (officer.officerRole && !officer.officerRole->isEmpty())
        line += QStringLiteral(" \u2014 ") + *officer.officerRole;
    if (officer.appointedOn)
        line += QStringLiteral(" (since ") + complianceDay(*officer.appointedOn) + QLatin1Char(')');
    return line;
}

QString sicLines(const QStringList& codes)
{
    QStringList labelled;
    for (const QString& code : codes)
        labelled << SicCodes::labelled(code);
    return labelled.join(QLatin1Char('\n'));
}

QLabel* selectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CompanyHousePanel::CompanyHousePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("companyHousePanel"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    const QColor text = palette().color(QPalette::WindowText);
    head->addWidget(iconLabel(QStringLiteral("domain"), text, 18, this));
    QLabel* title = ui::boldPlainLabel(QStringLiteral("Companies House"), this);
    title->setWordWrap(false);
    head->addWidget(title);
    recorded_ = captionLabel(QString(), this);
    recorded_->setWordWrap(false);
    head->addWidget(recorded_);
    head->addStretch();
    copy_ = new QPushButton(ui::materialIcon(QStringLiteral("content_copy"), text, 16), QStringLiteral("Copy to supplier"), this);
    copy_->setObjectName(QStringLiteral("copyCompany"));
    connect(copy_, &QPushButton::clicked, this, &CompanyHousePanel::copyRequested);
    head->addWidget(copy_);
    column->addLayout(head);
}

void CompanyHousePanel::showCompany(const CompanyLookupResult& company, std::optional<QDateTime> recorded)
{
    if (shown_ && shown_->first == company && shown_->second == recorded)
        return;
    shown_.emplace(company, recorded);
    recorded_->setText(recorded ? QStringLiteral("recorded ") + complianceDay(*recorded) : QString());
    recorded_->setVisible(recorded.has_value());
    buildBody(company);
}

void CompanyHousePanel::buildBody(const CompanyLookupResult& company)
{
    delete body_;
    rows_.clear();
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    const CompanyProfile& profile = company.profile;

    if (profile.isNotActive()) {
        auto* warning = new ToneBox(body_);
        warning->setObjectName(QStringLiteral("notActiveWarning"));
        warning->setTone(StatusTone::bad);
        auto* line = new QHBoxLayout(warning);
        line->addWidget(iconLabel(QStringLiteral("warning_amber"), warning->foreground(), 18, warning), 0, Qt::AlignTop);
        QLabel* text = ui::plainLabel(QStringLiteral("Companies House lists this company as \"")
                + profile.companyStatus.value_or(QString()) + QStringLiteral("\" \u2014 not active. Check before placing further orders."),
            warning);
        setWeight(text, QFont::DemiBold);
        line->addWidget(text, 1);
        column->addWidget(warning);
    }

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    const auto row = [this, grid](const QString& caption, const std::optional<QString>& value) {
        if (!value || value->isEmpty())
            return;
        const int at = grid->rowCount();
        QLabel* label = captionLabel(caption, body_);
        label->setFixedWidth(kCaptionWidth);
        grid->addWidget(label, at, 0, Qt::AlignTop);
        grid->addWidget(selectable(smallLabel(*value, body_)), at, 1);
        rows_.append({caption, *value});
    };
    row(QStringLiteral("Registered name"), profile.companyName);
    row(QStringLiteral("Company number"), profile.companyNumber);
    row(QStringLiteral("Status"), profile.companyStatus);
    row(QStringLiteral("Type"), profile.companyType);
    row(QStringLiteral("Incorporated"), dayOf(profile.dateOfCreation));
    row(QStringLiteral("Registered office"), profile.registeredOfficeAddress);
    row(QStringLiteral("SIC codes"), sicLines(profile.sicCodes));
    row(QStringLiteral("Last accounts"), dayOf(profile.lastAccountsMadeUpTo));
    row(QStringLiteral("Accounts next due"), dayOf(profile.accountsNextDue));
    row(QStringLiteral("Confirmation stmt"), dayOf(profile.confirmationStatementNextDue));
    column->addLayout(grid);

    const QList<CompanyOfficer> officers = company.currentOfficers();
    if (!officers.isEmpty()) {
        QLabel* heading = smallLabel(QStringLiteral("Directors and secretaries"), body_);
        setWeight(heading, QFont::Bold);
        column->addWidget(heading);
        for (const CompanyOfficer& officer : officers)
            column->addWidget(selectable(smallLabel(officerLine(officer), body_)));
    }

    auto* divider = new QFrame(body_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    auto* accountsHead = new QHBoxLayout;
    accountsHead->addWidget(iconLabel(QStringLiteral("insights"), palette().color(QPalette::WindowText), 16, body_));
    QLabel* accountsTitle = smallLabel(QStringLiteral("Accounts summary"), body_);
    setWeight(accountsTitle, QFont::Bold);
    accountsTitle->setWordWrap(false);
    accountsHead->addWidget(accountsTitle);
    accountsHead->addStretch();
    const qsizetype periods = company.accounts.periodsWithFigures().size();
    if (periods > 1) {
        QLabel* years = captionLabel(QString::number(periods) + QStringLiteral(" years"), body_);
        years->setWordWrap(false);
        accountsHead->addWidget(years);
    }
    column->addLayout(accountsHead);
    column->addWidget(new CompanyAccountsTable(company.accounts, body_));

    if (company.watched) {
        column->addWidget(captionLabel(QStringLiteral("This company has been added to the shared Skelvane watch list, which "
                                                      "keeps its details up to date."),
            body_));
    }
}

QStringList CompanyHousePanel::lines() const
{
    QStringList texts;
    for (const QLabel* label : findChildren<QLabel*>()) {
        if (label->isHidden() || label->text().isEmpty())
            continue;
        bool inTable = false;
        for (const QObject* up = label->parent(); up && up != this; up = up->parent())
            inTable = inTable || qobject_cast<const CompanyAccountsTable*>(up);
        if (!inTable)
            texts << label->text();
    }
    return texts;
}

QList<std::pair<QString, QString>> CompanyHousePanel::rows() const { return rows_; }

} // namespace ravelin::suppliers
