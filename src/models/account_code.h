#pragma once

#include <QString>

#include <array>

namespace ravelin {

// The kinds of account in the chart of accounts.
enum class AccountType { assets, liabilities, equity, revenue, cogs, expenses };
inline constexpr std::array<const char*, 6> kAccountTypeNames = {
    "assets", "liabilities", "equity", "revenue", "cogs", "expenses"};

// One entry of the chart of accounts: its code ("6000"), its name and its kind.
struct AccountCode {
    QString code;
    QString name;
    AccountType type = AccountType::expenses;

    bool operator==(const AccountCode&) const = default;
};

} // namespace ravelin
