#include "design/status_tone.h"
#include "screens/suppliers/check_history_row.h"
#include "screens/suppliers/company_accounts_table.h"
#include "screens/suppliers/company_house_panel.h"
#include "screens/suppliers/outcome_banner.h"
#include "state/provider_container.h"
#include "utils/suppliers/sic_codes.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace Qt::StringLiterals;
using suppliers::CheckHistoryRow;
using suppliers::CompanyHousePanel;
using suppliers::OutcomeBanner;

namespace {

const QDateTime kCheckedAt(QDate(2026, 3, 2), QTime(9, 30));

DueDiligenceCheck checkOf(CheckType type, CheckOutcome outcome)
{
    DueDiligenceCheck check;
    check.id = u"c1"_s;
    check.supplierId = u"s1"_s;
    check.supplierName = u"Kestrel Spirits Ltd"_s;
    check.type = type;
    check.outcome = outcome;
    check.checkedAt = kCheckedAt;
    check.identifier = u"XKAW00000123456"_s;
    return check;
}

void expectPlainText(const QWidget& widget)
{
    for (const QLabel* label : widget.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST(OutcomeBanner, ShowsTheOutcomeItsAdviceTheNameHeldAndTheNextReview)
{
    struct Row {
        const char* name;
        CheckType type;
        CheckOutcome outcome;
        std::optional<QString> hmrcName;
        StatusTone tone;
        QString icon;
        QStringList lines;
    };
    const QString review = u"Next review due 1 Sept 2026"_s;
    const QString mismatch =
        u"This does not match our record of \"Kestrel Spirits Ltd\" \u2014 check the reference belongs to this supplier."_s;
    const Row rows[] = {
        {"approved without a name", CheckType::awrs, CheckOutcome::approved, std::nullopt, StatusTone::good, u"check_circle"_s,
            {u"Approved"_s, u"2 Mar 2026 09:30"_s, u"No action needed."_s, review}},
        {"a name that is another business's", CheckType::vat, CheckOutcome::approved, u"<b>Northern Drinks Co</b>"_s,
            StatusTone::good, u"check_circle"_s,
            {u"Approved"_s, u"2 Mar 2026 09:30"_s, u"No action needed."_s, u"HMRC holds: <b>Northern Drinks Co</b>"_s,
                mismatch, review}},
        {"the same business in other words", CheckType::vat, CheckOutcome::approved, u"KESTREL SPIRITS LIMITED"_s,
            StatusTone::good, u"check_circle"_s,
            {u"Approved"_s, u"2 Mar 2026 09:30"_s, u"No action needed."_s, u"HMRC holds: KESTREL SPIRITS LIMITED"_s,
                review}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DueDiligenceCheck check = checkOf(row.type, row.outcome);
        check.hmrcName = row.hmrcName;
        OutcomeBanner banner;
        banner.showCheck(check);
        EXPECT_EQ(banner.lines(), row.lines);
        EXPECT_EQ(banner.tone(), row.tone);
        EXPECT_EQ(banner.iconName(), row.icon);
        expectPlainText(banner);
    }

    // Each outcome in its tone, with the warning sign for all but an approval; the
    // banner follows the check it is given.
    OutcomeBanner banner;
    for (const auto& [outcome, tone] : {std::pair{CheckOutcome::notApproved, StatusTone::bad},
             {CheckOutcome::notFound, StatusTone::bad}, {CheckOutcome::invalidFormat, StatusTone::warning},
             {CheckOutcome::error, StatusTone::warning}}) {
        banner.showCheck(checkOf(CheckType::awrs, outcome));
        EXPECT_EQ(banner.tone(), tone) << checkOutcomeLabel(outcome).toStdString();
        EXPECT_EQ(banner.iconName(), u"warning_amber"_s);
        EXPECT_EQ(banner.lines().front(), checkOutcomeLabel(outcome));
    }
}

CompanyLookupResult companyOf(std::optional<QString> status)
{
    CompanyLookupResult company;
    company.profile.companyName = u"Kestrel Spirits Ltd"_s;
    company.profile.companyNumber = u"01234567"_s;
    company.profile.companyStatus = std::move(status);
    return company;
}

AccountsPeriod periodWithTurnover(QDate madeUpTo, double turnover)
{
    AccountsPeriod period;
    period.madeUpTo = madeUpTo.startOfDay();
    period.turnover = turnover;
    return period;
}

TEST(CompanyHousePanel, ShowsOnlyTheRowsWithValuesAndWarnsOfACompanyNotActive)
{
    SicCodes::ensureLoaded();
    struct Row {
        const char* name;
        std::optional<QString> status;
        bool warned;
    };
    for (const Row& row : {Row{"Active", u"Active"_s, false}, Row{"active", u"active"_s, false},
             Row{"dissolved", u"dissolved"_s, true}, Row{"no status", std::nullopt, false}}) {
        SCOPED_TRACE(row.name);
        CompanyHousePanel panel;
        panel.showCompany(companyOf(row.status), std::nullopt);
        EXPECT_EQ(panel.findChild<QWidget*>(u"notActiveWarning"_s) != nullptr, row.warned);
        EXPECT_EQ(panel.lines().contains(u"Companies House lists this company as \"dissolved\" \u2014 not active. Check before "
                                         "placing further orders."_s),
            row.warned);
    }

    // No SIC codes, no dates, no address, no officers: the rows with values only.
    CompanyHousePanel bare;
    bare.showCompany(companyOf(u"active"_s), std::nullopt);
    EXPECT_EQ(bare.rows(), (QList<std::pair<QString, QString>>{{u"Registered name"_s, u"Kestrel Spirits Ltd"_s},
                               {u"Company number"_s, u"01234567"_s}, {u"Status"_s, u"active"_s}}));
    EXPECT_FALSE(bare.lines().contains(u"Directors and secretaries"_s));

    CompanyLookupResult full = companyOf(u"active"_s);
    CompanyProfile& profile = full.profile;
    profile.companyType = u"ltd"_s;
    profile.dateOfCreation = QDate(2001, 5, 4).startOfDay();
    profile.registeredOfficeAddress = u"1 High Street\nLeeds"_s;
    profile.sicCodes = {u"11010"_s, u"99998"_s};
    profile.lastAccountsMadeUpTo = QDate(2025, 3, 31).startOfDay();
    profile.accountsNextDue = QDate(2026, 12, 31).startOfDay();
    profile.confirmationStatementNextDue = QDate(2026, 6, 1).startOfDay();
    CompanyOfficer named;
    named.name = u"<i>FINCH, Ada</i>"_s;
    named.officerRole = u"director"_s;
    named.appointedOn = QDate(2019, 5, 4).startOfDay();
    CompanyOfficer resigned = named;
    resigned.name = u"WREN, Bo"_s;
    resigned.resignedOn = QDate(2024, 1, 1).startOfDay();
    CompanyOfficer roleOnly;
    roleOnly.name = u"LARK, Cy"_s;
    roleOnly.officerRole = u"secretary"_s;
    full.officers = {named, resigned, CompanyOfficer{}, roleOnly};
    CompanyHousePanel panel;
    panel.showCompany(full, std::nullopt);
    EXPECT_EQ(panel.rows(),
        (QList<std::pair<QString, QString>>{{u"Registered name"_s, u"Kestrel Spirits Ltd"_s}, {u"Company number"_s, u"01234567"_s},
            {u"Status"_s, u"active"_s}, {u"Type"_s, u"ltd"_s}, {u"Incorporated"_s, u"4 May 2001"_s},
            {u"Registered office"_s, u"1 High Street\nLeeds"_s},
            {u"SIC codes"_s, u"11010 \u2014 Distilling, rectifying and blending of spirits\n99998"_s},
            {u"Last accounts"_s, u"31 Mar 2025"_s}, {u"Accounts next due"_s, u"31 Dec 2026"_s},
            {u"Confirmation stmt"_s, u"1 Jun 2026"_s}}));
    const QStringList lines = panel.lines();
    const qsizetype heading = lines.indexOf(u"Directors and secretaries"_s);
    ASSERT_GE(heading, 0);
    EXPECT_EQ(lines.mid(heading + 1, 3),
        (QStringList{u"<i>FINCH, Ada</i> \u2014 director (since 4 May 2019)"_s, u"(unnamed)"_s, u"LARK, Cy \u2014 secretary"_s}));
    EXPECT_EQ(lines.at(heading + 4), u"Accounts summary"_s) << "the resigned officer is left out";
    expectPlainText(panel);
}

TEST(CompanyHousePanel, TheRecordedDateTheWatchLineAndTheYearsFollowWhatIsShown)
{
    const QString watchLine =
        u"This company has been added to the shared Skelvane watch list, which keeps its details up to date."_s;
    struct Row {
        const char* name;
        bool watched;
        std::optional<QDateTime> recorded;
        QList<AccountsPeriod> periods;
        bool recordedShown;
        bool watchShown;
        std::optional<QString> years;
    };
    const AccountsPeriod newer = periodWithTurnover(QDate(2025, 3, 31), 120000);
    const AccountsPeriod older = periodWithTurnover(QDate(2024, 3, 31), 90000);
    AccountsPeriod noFigures;
    noFigures.madeUpTo = QDate(2023, 3, 31).startOfDay();
    const Row rows[] = {
        {"a stored record, one period with figures", false, QDateTime(QDate(2026, 3, 2), QTime(9, 30)), {newer, noFigures},
            true, false, std::nullopt},
        {"a fresh look-up before any record, two periods", true, std::nullopt, {newer, older, noFigures}, false, true,
            u"2 years"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CompanyLookupResult company = companyOf(u"active"_s);
        company.watched = row.watched;
        company.accounts.available = true;
        company.accounts.periods = row.periods;
        CompanyHousePanel panel;
        panel.showCompany(company, row.recorded);
        const QStringList lines = panel.lines();
        EXPECT_EQ(lines.contains(u"recorded 2 Mar 2026"_s), row.recordedShown);
        EXPECT_EQ(lines.contains(watchLine), row.watchShown);
        const qsizetype heading = lines.indexOf(u"Accounts summary"_s);
        ASSERT_GE(heading, 0);
        if (row.years)
            EXPECT_EQ(lines.value(heading + 1), *row.years);
        else
            EXPECT_FALSE(lines.value(heading + 1).endsWith(u" years"_s));
        ASSERT_NE(panel.findChild<suppliers::CompanyAccountsTable*>(), nullptr);
    }
}

TEST(CheckHistoryRow, ShowsTheCheckWhoMadeItAndWhetherItsCertificateIsStored)
{
    state::ProviderContainer container;
    DueDiligenceCheck check = checkOf(CheckType::companiesHouse, CheckOutcome::notFound);
    check.identifier = u"01234567"_s;
    CheckHistoryRow row(container, check);
    EXPECT_EQ(row.lines(), (QStringList{u"Companies House"_s, u"Not found on register"_s, u"2 Mar 2026 09:30 \u00b7 01234567"_s}));
    EXPECT_EQ(row.certificateButton()->toolTip(), u"Generate the certificate"_s);
    EXPECT_EQ(row.certificateButton()->property("iconName").toString(), u"picture_as_pdf_outlined"_s);

    check.checkedByName = u"<b>Ann</b>"_s;
    check.pdfStoragePath = u"stores/s/due_diligence/c1/certificate.pdf"_s;
    row.setCheck(check);
    EXPECT_EQ(row.lines().last(), u"2 Mar 2026 09:30 \u00b7 <b>Ann</b> \u00b7 01234567"_s);
    EXPECT_EQ(row.certificateButton()->toolTip(), u"Open the certificate"_s);
    EXPECT_EQ(row.certificateButton()->property("iconName").toString(), u"picture_as_pdf"_s);
    expectPlainText(row);
}

} // namespace
