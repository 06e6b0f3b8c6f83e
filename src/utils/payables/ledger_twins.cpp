#include "utils/payables/ledger_twins.h"

#include <QHash>

#include <optional>

namespace ravelin {

namespace {

// The fingerprint of the line without a balance, shared by every export of it.
QString twinKeyOf(const QDateTime& date, const QString& description, double amount)
{
    return BankLedgerEntry::fingerprintId(date, description, amount, std::nullopt, 1);
}

struct HeldTwin {
    qsizetype at = 0;
    bool statesBalance = false;
    bool taken = false;
};

} // namespace

int adoptTwinIds(QList<BankLedgerEntry>& built, const QList<BankTransaction>& transactions,
    const QList<BankLedgerEntry>& held, const QSet<QString>& heldIds)
{
    QSet<QDate> days;
    QSet<QString> builtIds;
    builtIds.reserve(built.size());
    for (const BankLedgerEntry& line : built) {
        builtIds.insert(line.id);
        if (!heldIds.contains(line.id))
            days.insert(line.date.date());
    }
    if (days.isEmpty())
        return 0;
    // The held lines of those days, by key, in ledger order; a line the import itself
    // names is its own and is no twin of another.
    QHash<QString, QList<HeldTwin>> heldByKey;
    for (qsizetype i = 0; i < held.size(); ++i) {
        const BankLedgerEntry& line = held[i];
        if (days.contains(line.date.date()) && !builtIds.contains(line.id))
            heldByKey[twinKeyOf(line.date, line.description, line.amount)].append({i, false, false});
    }
    if (heldByKey.isEmpty())
        return 0;
    // A held line states no balance when its id is the balance-free fingerprint of its
    // key at some count within a file, at most as many as are held.
    for (auto it = heldByKey.begin(); it != heldByKey.end(); ++it) {
        QList<HeldTwin>& twins = it.value();
        const BankLedgerEntry& first = held[twins.first().at];
        QSet<QString> balanceFree{it.key()};
        for (int k = 2; k <= twins.size(); ++k)
            balanceFree.insert(BankLedgerEntry::fingerprintId(first.date, first.description, first.amount, std::nullopt, k));
        for (HeldTwin& twin : twins)
            twin.statesBalance = !balanceFree.contains(held[twin.at].id);
    }
    int adopted = 0;
    for (qsizetype i = 0; i < built.size(); ++i) {
        BankLedgerEntry& line = built[i];
        if (heldIds.contains(line.id))
            continue;
        const auto found = heldByKey.find(twinKeyOf(line.date, line.description, line.amount));
        if (found == heldByKey.end())
            continue;
        const bool statesBalance = transactions[i].balance.has_value();
        for (HeldTwin& twin : found.value()) {
            if (twin.taken || twin.statesBalance == statesBalance)
                continue;
            twin.taken = true;
            line.id = held[twin.at].id;
            ++adopted;
            break;
        }
    }
    return adopted;
}

} // namespace ravelin
