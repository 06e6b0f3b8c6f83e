#include "models/suppliers/company_lookup.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QString text(const char* value)
{
    return QString::fromUtf8(value);
}

TEST(CompanyLookupResult, ReadsTheWholeAnswerAndDropsWhatIsMistyped)
{
    const QVariantMap answer{{"companyNumber", 1234567},
        {"profile",
            QVariantMap{{"company_name", " Kestrel Wines Ltd "}, {"company_number", "SC123456"},
                {"company_status", "Active"}, {"type", "ltd"}, {"date_of_creation", "2010-05-04"},
                {"registered_office_address", QVariantMap{{"address_line_1", " 1 Quay Street "}, {"postal_code", "EH6 6QQ"}}},
                {"sic_codes", QVariantList{46342, " 46350 ", "", true}},
                {"accounts", QVariantMap{{"next_accounts", QVariantMap{{"due_on", "not a date"}}}, {"next_due", "2026-12-31"},
                                 {"last_accounts", QVariantMap{{"made_up_to", "2025-03-31"}}}}},
                {"confirmation_statement", QVariantMap{{"next_due", "2026-06-01T00:00:00"}}}}},
        {"officers",
            QVariantList{QVariantMap{{"name", "FINCH, Ada"}, {"officer_role", "director"}, {"appointed_on", "2010-05-04"}},
                "not an officer",
                QVariantMap{{"name", "WREN, Bo"}, {"officer_role", "secretary"}, {"resigned_on", "2019-01-31"}}}},
        {"accounts", QVariantMap{{"available", true}, {"currency", "GBP"}}}, {"watched", true},
        {"watchedBy", QVariantList{"someone"}}};
    const CompanyLookupResult result = CompanyLookupResult::fromJson(answer);
    EXPECT_EQ(result.companyNumber, "1234567");
    const CompanyProfile& profile = result.profile;
    EXPECT_EQ(profile.companyName, "Kestrel Wines Ltd");
    EXPECT_EQ(profile.companyNumber, "SC123456");
    EXPECT_FALSE(profile.isNotActive());
    EXPECT_EQ(profile.companyType, "ltd");
    EXPECT_EQ(profile.dateOfCreation, QDate(2010, 5, 4).startOfDay());
    EXPECT_EQ(profile.registeredOfficeAddress, "1 Quay Street\nEH6 6QQ");
    EXPECT_EQ(profile.sicCodes, QStringList({"46342", "46350"}));
    EXPECT_EQ(profile.accountsNextDue, QDate(2026, 12, 31).startOfDay());
    EXPECT_EQ(profile.lastAccountsMadeUpTo, QDate(2025, 3, 31).startOfDay());
    EXPECT_EQ(profile.confirmationStatementNextDue, QDate(2026, 6, 1).startOfDay());
    ASSERT_EQ(result.officers.size(), 2);
    EXPECT_EQ(result.officers[1].resignedOn, QDate(2019, 1, 31).startOfDay());
    ASSERT_EQ(result.currentOfficers().size(), 1);
    EXPECT_EQ(result.currentOfficers()[0].name, "FINCH, Ada");
    EXPECT_TRUE(result.accounts.available);
    EXPECT_EQ(result.accounts.currency, "GBP");
    EXPECT_TRUE(result.watched);

    const CompanyLookupResult mistyped = CompanyLookupResult::fromJson(
        {{"profile", "not an object"}, {"officers", "not a list"}, {"accounts", 7}, {"watched", "true"}});
    EXPECT_EQ(mistyped, CompanyLookupResult{});
    EXPECT_FALSE(mistyped.profile.isNotActive());
}

TEST(CompanyProfile, OnlyAStatusOtherThanActiveIsNotActive)
{
    const struct {
        std::optional<QString> status;
        bool notActive;
    } rows[] = {{"active", false}, {"ACTIVE", false}, {"aCtIvE", false}, {"dissolved", true}, {"liquidation", true},
        {std::nullopt, false}};
    for (const auto& row : rows) {
        CompanyProfile profile;
        profile.companyStatus = row.status;
        EXPECT_EQ(profile.isNotActive(), row.notActive) << row.status.value_or("(none)").toStdString();
    }
}

TEST(FlattenCompanyAddress, KnownPartsInOrderElseEveryTextValue)
{
    const struct {
        const char* name;
        std::optional<QVariantMap> address;
        std::optional<QString> flat;
    } rows[] = {
        {"no object", std::nullopt, std::nullopt},
        {"two known parts, trimmed", QVariantMap{{"postal_code", "EH6 6QQ"}, {"address_line_1", "  1 Quay Street "}},
            text("1 Quay Street\nEH6 6QQ")},
        {"every known part in order",
            QVariantMap{{"country", "Scotland"}, {"postal_code", "EH6"}, {"region", "Lothian"}, {"locality", "Leith"},
                {"address_line_2", "Dock"}, {"address_line_1", "Quay"}, {"premises", 12}, {"po_box", "PO 9"},
                {"care_of", "Ada"}},
            text("Ada\nPO 9\n12\nQuay\nDock\nLeith\nLothian\nEH6\nScotland")},
        {"unknown keys only", QVariantMap{{"line_a", " Unit 4 "}, {"line_b", "Leith"}, {"line_c", 5}}, text("Unit 4\nLeith")},
        {"all empty", QVariantMap{{"address_line_1", "  "}, {"other", ""}}, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(flattenCompanyAddress(row.address), row.flat) << row.name;
}

TEST(AccountsPeriod, FiguresUnderEitherSpelling)
{
    const struct {
        const char* name;
        QVariantMap json;
        std::optional<double> netAssets;
    } rows[] = {
        {"snake case", {{"net_assets", 1200.5}}, 1200.5},
        {"camel case when snake is null", {{"net_assets", QVariant()}, {"netAssets", 5000}}, 5000},
        {"unreadable snake case hides camel case", {{"net_assets", "n/a"}, {"netAssets", 5000}}, std::nullopt},
        {"thousands separators", {{"net_assets", "1,234"}}, 1234},
        {"negative text", {{"net_assets", " -12.5 "}}, -12.5},
        {"currency sign", {{"net_assets", "£1,234"}}, std::nullopt},
        {"not a finite number", {{"net_assets", "NaN"}}, std::nullopt},
        {"a flag", {{"net_assets", true}}, std::nullopt},
        {"missing", {}, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AccountsPeriod::fromJson(row.json).netAssets, row.netAssets) << row.name;

    const AccountsPeriod period = AccountsPeriod::fromJson({{"made_up_to", "not a date"}, {"periodEnd", "2024-03-31"},
        {"turnover", 0}, {"profitOrLoss", -300}, {"cash_at_bank", "10"}, {"shareholdersFunds", 7.25},
        {"average_employees", 12.7}, {"source", "pdf-ocr"}});
    EXPECT_EQ(period.madeUpTo, QDate(2024, 3, 31).startOfDay());
    EXPECT_EQ(period.turnover, 0);
    EXPECT_EQ(period.profitOrLoss, -300);
    EXPECT_EQ(period.cashAtBank, 10);
    EXPECT_EQ(period.shareholdersFunds, 7.25);
    EXPECT_EQ(period.averageEmployees, 12);
    EXPECT_TRUE(period.isEstimated());
    EXPECT_EQ(AccountsPeriod::fromJson({{"averageEmployees", -3.9}}).averageEmployees, -3);
    EXPECT_EQ(AccountsPeriod::fromJson({{"average_employees", 1e300}}).averageEmployees, std::nullopt);
    for (const char* source : {"pdf", "pdf-ocr", "mixed"})
        EXPECT_TRUE(AccountsPeriod::fromJson({{"source", source}}).isEstimated()) << source;
    for (const char* source : {"xbrl", "PDF", ""})
        EXPECT_FALSE(AccountsPeriod::fromJson({{"source", source}}).isEstimated()) << source;
}

TEST(CompanyAccounts, PeriodsNewestFirstUndatedLastAndOnlyThoseWithFiguresShown)
{
    const CompanyAccounts accounts = CompanyAccounts::fromJson({{"available", 1},
        {"periods",
            QVariantList{QVariantMap{{"madeUpTo", "2023-03-31"}, {"turnover", 10}},
                QVariantMap{{"turnover", 30}, {"source", "xbrl"}}, "not a period",
                QVariantMap{{"made_up_to", "2024-03-31"}, {"source", "pdf"}}}}});
    EXPECT_FALSE(accounts.available);
    EXPECT_EQ(accounts.currency, std::nullopt);
    ASSERT_EQ(accounts.periods.size(), 3);
    EXPECT_EQ(accounts.periods[0].madeUpTo, QDate(2024, 3, 31).startOfDay());
    EXPECT_EQ(accounts.periods[1].madeUpTo, QDate(2023, 3, 31).startOfDay());
    EXPECT_EQ(accounts.periods[2].madeUpTo, std::nullopt);
    const QList<AccountsPeriod> shown = accounts.periodsWithFigures();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].turnover, 10);
    EXPECT_EQ(shown[1].turnover, 30);
}

} // namespace
