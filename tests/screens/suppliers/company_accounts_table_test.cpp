#include "screens/suppliers/company_accounts_table.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace ravelin;
using suppliers::CompanyAccountsTable;

namespace {

AccountsPeriod periodOf(std::optional<QDate> madeUpTo, std::optional<QString> source = {})
{
    AccountsPeriod period;
    if (madeUpTo)
        period.madeUpTo = madeUpTo->startOfDay();
    period.source = std::move(source);
    return period;
}

QStringList columnTexts(const CompanyAccountsTable& table, int column)
{
    QStringList texts;
    const QList<QWidget*> columns = table.findChildren<QWidget*>(QStringLiteral("accountsPeriod"));
    for (const QLabel* label : columns.at(column)->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST(CompanyAccountsTable, WithoutFiguresSaysWhyAndWithThemShowsAColumnPerPeriod)
{
    CompanyAccounts empty;
    empty.available = true;
    empty.periods = {periodOf(QDate(2024, 3, 31))};
    EXPECT_EQ(CompanyAccountsTable(empty).texts(),
        QStringList{QStringLiteral("Accounts were found but no figures could be read from them. Older or scanned filings "
                                   "carry no machine-readable data.")});
    empty.available = false;
    EXPECT_TRUE(CompanyAccountsTable(empty).texts().first().startsWith(QStringLiteral("No machine-readable accounts.")));

    CompanyAccounts accounts;
    accounts.available = true;
    AccountsPeriod newest = periodOf(QDate(2024, 3, 31));
    newest.turnover = 999.5;
    newest.profitOrLoss = -0.4;
    AccountsPeriod employeesOnly = periodOf(std::nullopt, QStringLiteral("mixed"));
    employeesOnly.averageEmployees = 1200;
    accounts.periods = {newest, employeesOnly};
    const CompanyAccountsTable two(accounts);
    EXPECT_EQ(columnTexts(two, 0),
        (QStringList{QStringLiteral("31 Mar 2024"), QStringLiteral("\u00A31,000"), QStringLiteral("(\u00A30)"),
            QStringLiteral("\u2014"), QStringLiteral("\u2014"), QStringLiteral("\u2014"), QStringLiteral("\u2014")}));
    EXPECT_EQ(columnTexts(two, 1),
        (QStringList{QStringLiteral("\u2014"), QStringLiteral("~ est."), QStringLiteral("\u2014"), QStringLiteral("\u2014"),
            QStringLiteral("\u2014"), QStringLiteral("\u2014"), QStringLiteral("\u2014"), QStringLiteral("1,200")}));
    EXPECT_TRUE(two.texts().contains(QStringLiteral("Figures parsed from the company\u2019s accounts. Some fields may be "
                                                    "blank where the filing did not report them.")));
    EXPECT_NE(two.findChild<QLabel*>(QStringLiteral("estimatedNote")), nullptr);

    AccountsPeriod euro = periodOf(QDate(2022, 3, 31));
    euro.netAssets = 250;
    accounts.currency = QStringLiteral("EUR");
    accounts.periods = {newest, periodOf(QDate(2023, 3, 31), QStringLiteral("xbrl")), euro};
    accounts.periods[1].cashAtBank = 10;
    const CompanyAccountsTable three(accounts);
    EXPECT_EQ(columnTexts(three, 2).at(3), QStringLiteral("EUR 250"));
    EXPECT_TRUE(three.texts().contains(QStringLiteral("Figures parsed from the company\u2019s accounts across 3 years "
                                                      "(scroll sideways). Blank cells were not reported in that year\u2019s filing.")));
    EXPECT_EQ(three.findChild<QLabel*>(QStringLiteral("estimatedNote")), nullptr);
}

} // namespace
