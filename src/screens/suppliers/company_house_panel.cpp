#include "screens/suppliers/company_house_panel.h"

#include "design/status_tone.h"
#include "design/widgets/theme.h"
#include "screens/suppliers/company_accounts_table.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

QString day(const std::optional<QDateTime>& value)
{
    return value ? QLocale(QLocale::English, QLocale::UnitedKingdom).toString(value->date(), QStringLiteral("d MMM yyyy"))
                 : QString();
}

QString officerLine(const CompanyOfficer& officer)
{
    QString line = officer.name.value_or(QString());
    if (officer.officerRole)
        line += QStringLiteral(" (") + *officer.officerRole + QLatin1Char(')');
    if (officer.resignedOn)
        line += QStringLiteral(", resigned ") + day(officer.resignedOn);
    return line;
}

} // namespace

CompanyHousePanel::CompanyHousePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("companyHousePanel"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(ui::boldPlainLabel(QStringLiteral("Companies House"), this));
    recorded_ = ui::plainLabel(QString(), this);
    head->addWidget(recorded_);
    head->addStretch();
    copy_ = new QPushButton(QStringLiteral("Copy to supplier"), this);
    copy_->setObjectName(QStringLiteral("copyCompany"));
    connect(copy_, &QPushButton::clicked, this, &CompanyHousePanel::copyRequested);
    head->addWidget(copy_);
    column->addLayout(head);
    warning_ = ui::plainLabel(QString(), this);
    warning_->setWordWrap(true);
    const StatusTheme theme = design::statusThemeOf(palette());
    warning_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; padding: 4px; border-radius: 4px; }")
                                .arg(statusForeground(theme, StatusTone::bad).name(), statusTint(theme, StatusTone::bad).name()));
    column->addWidget(warning_);
    details_ = new QWidget(this);
    detailLines_ = new QVBoxLayout(details_);
    detailLines_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(details_);
}

void CompanyHousePanel::addLine(const QString& text, bool bold)
{
    QLabel* label = bold ? ui::boldPlainLabel(text, details_) : ui::plainLabel(text, details_);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailLines_->addWidget(label);
}

void CompanyHousePanel::showCompany(const CompanyLookupResult& company, std::optional<QDateTime> recorded)
{
    if (shown_ && shown_->first == company && shown_->second == recorded)
        return;
    shown_.emplace(company, recorded);
    recorded_->setText(recorded ? QStringLiteral("recorded ") + day(recorded) : QString());
    recorded_->setVisible(recorded.has_value());
    const CompanyProfile& profile = company.profile;
    warning_->setText(QStringLiteral("This company is not active on the register (")
        + profile.companyStatus.value_or(QString()) + QStringLiteral("): do not trade with it until this is explained."));
    warning_->setVisible(profile.isNotActive());

    while (QLayoutItem* item = detailLines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto row = [this](const QString& caption, const std::optional<QString>& value) {
        if (value && !value->isEmpty())
            addLine(caption + QStringLiteral(": ") + *value);
    };
    addLine(profile.companyName.value_or(QStringLiteral("(no registered name)")), true);
    row(QStringLiteral("Number"), profile.companyNumber ? profile.companyNumber : company.companyNumber);
    row(QStringLiteral("Status"), profile.companyStatus);
    row(QStringLiteral("Type"), profile.companyType);
    row(QStringLiteral("Incorporated"), day(profile.dateOfCreation));
    row(QStringLiteral("Registered office"), profile.registeredOfficeAddress);
    row(QStringLiteral("SIC codes"), profile.sicCodes.join(QStringLiteral(", ")));
    row(QStringLiteral("Accounts next due"), day(profile.accountsNextDue));
    row(QStringLiteral("Last accounts made up to"), day(profile.lastAccountsMadeUpTo));
    row(QStringLiteral("Confirmation statement next due"), day(profile.confirmationStatementNextDue));
    for (const CompanyOfficer& officer : company.officers)
        addLine(QStringLiteral("Officer: ") + officerLine(officer));
    QLabel* heading = ui::boldPlainLabel(QStringLiteral("Accounts summary"), details_);
    detailLines_->addWidget(heading);
    detailLines_->addWidget(new CompanyAccountsTable(company.accounts, details_));
}

QStringList CompanyHousePanel::lines() const
{
    QStringList texts;
    if (warning_->isVisibleTo(this))
        texts << warning_->text();
    for (const QLabel* label : details_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        texts << label->text();
    return texts;
}

} // namespace ravelin::suppliers
