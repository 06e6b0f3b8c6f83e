#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

class SettlementMatchTile;

// "Match Stripe Payouts": one tile per closed till settlement whose card payout has no
// bank credit yet, newest first, each offering the ledger's credits that can be its
// payout. It follows the settlements and the ledger while shown: a settlement linked
// (here or on another device) leaves, and a credit linked leaves every other tile; each
// tile keeps its choice while it stays.
class PosPayoutReconcileSheet : public QDialog {
    Q_OBJECT
public:
    explicit PosPayoutReconcileSheet(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The tiles shown, in order.
    QList<SettlementMatchTile*> tiles() const;
    SettlementMatchTile* tileOf(const QString& day) const { return tiles_.value(day); }
    bool showsNoSettlements() const;

private:
    void redraw();

    state::ProviderContainer& container_;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QLabel* none_ = nullptr;
    QMap<QString, SettlementMatchTile*> tiles_;
    QList<QString> order_;
};

} // namespace ravelin::payables
