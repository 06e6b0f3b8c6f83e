#pragma once

#include "models/payables/bank_ledger_entry.h"
#include "models/pos/pos_settlement.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::payables {

// One till settlement whose card payout awaits its bank credit: the day, the payout
// expected, its date, transactions and fees, and the closest three candidate credits to
// choose from, with "Link", which links the chosen credit and the settlement on both
// sides. The closest candidate is chosen at first when within 50p of the payout.
class SettlementMatchTile : public QFrame {
    Q_OBJECT
public:
    SettlementMatchTile(PosSettlement settlement, QList<BankLedgerEntry> candidates, state::ProviderContainer& container,
        QWidget* parent = nullptr);

    const PosSettlement& settlement() const { return settlement_; }
    // New candidates (the ledger or the settlement changed): the choice stays while its
    // line is still shown among them.
    void setCandidates(QList<BankLedgerEntry> candidates);

    // The ids of the candidate rows shown, top to bottom.
    QStringList shownIds() const;
    const std::optional<QString>& selected() const { return selected_; }
    // Chooses the shown row, as a tap on it does.
    void choose(int row);
    // The "Link" button; none without candidates.
    ui::BusyButton* linkButton() const { return link_; }
    bool isLinking() const { return linking_; }
    // The muted line under the day.
    QString detailText() const;

private:
    void redrawRows();
    void redrawButton();
    QCoro::Task<> linkSelected();

    state::ProviderContainer& container_;
    PosSettlement settlement_;
    QList<BankLedgerEntry> candidates_;
    std::optional<QString> selected_;
    bool linking_ = false;
    QLabel* detail_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyColumn_ = nullptr;
    QList<QWidget*> rows_;
    ui::BusyButton* link_ = nullptr;
};

} // namespace ravelin::payables
