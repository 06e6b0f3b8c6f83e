/*
 * Keeps a list of settlement tiles in step with two providers, the pending payouts and the bank
 * ledger. A change in either runs redraw(), which drops the tiles of days no longer pending, hands
 * fresh candidates to those that stay and creates the missing ones. tiles_ finds a tile by its
 * settlement's day, while order_ holds the days in the order shown; redraw() updates both, and
 * tiles() reads them together.
 */
#include "screens/finance/bank/pos_payout_reconcile_sheet.h"

#include "providers/payables/bank_providers.h"
#include "providers/pos/pos_settlement_providers.h"
#include "screens/finance/bank/bank_look.h"
#include "screens/finance/bank/settlement_match_tile.h"
#include "state/provider_container.h"
#include "utils/payables/payout_matching.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

constexpr int kTileSpacing = 12;

QWidget* dragHandle(QWidget* parent)
{
    auto* handle = new QFrame(parent);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("QFrame#dragHandle { background: %1; border-radius: 2px; }")
                              .arg(parent->palette().color(QPalette::Mid).name()));
    return handle;
}

} // namespace

PosPayoutReconcileSheet::PosPayoutReconcileSheet(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("posPayoutReconcileSheet"));
    const QString title = QStringLiteral("Match Stripe Payouts");
    setWindowTitle(title);
    sizeAsSheet(this, parent);
    auto* column = new QVBoxLayout(this);
    column->addWidget(dragHandle(this), 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    header->addWidget(bankIcon(QStringLiteral("link"), palette().color(QPalette::Text), this));
    header->addWidget(ui::boldPlainLabel(title, this), 1);
    column->addLayout(header);
    column->addWidget(bankMutedLabel(QStringLiteral("Link each expected Stripe payout to the corresponding bank credit."), this));
    column->addWidget(bankDivider(this));

    // Fills in list_ and listColumn_, which are null until here, so everything placed in the list
    // must come after it.
    QScrollArea* scroll = scrollingBody(this, list_, listColumn_);
    listColumn_->setSpacing(kTileSpacing);
    none_ = ui::plainLabel(QStringLiteral("No unreconciled settlements."), list_);
    none_->setObjectName(QStringLiteral("noSettlements"));
    none_->setAlignment(Qt::AlignCenter);
    listColumn_->addWidget(none_, 1);
    listColumn_->addStretch(1);
    column->addWidget(scroll, 1);
    column->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);

    ui::follow(this, container_, pendingStripePayoutsProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    ui::follow(this, container_, bankLedgerProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    // Makes the first fill, once the list and the empty text exist.
    redraw();
}

// Tiles are reused rather than rebuilt because each holds the user's choice and the state of a
// running link.
void PosPayoutReconcileSheet::redraw()
{
    const QList<PosSettlement> pending = container_.read(pendingStripePayoutsProvider);
    const QList<BankLedgerEntry>& ledger = container_.read(bankLedgerProvider);
    QSet<QString> days;
    for (const PosSettlement& settlement : pending)
        days.insert(settlement.date);
    // erase() gives the next valid position, so the iterator is advanced by hand only when a tile
    // is kept.
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (days.contains(it.key())) {
            ++it;
            continue;
        }
        // Hidden at once but deleted later, so a tile whose own code is still on the call stack
        // stays valid until control returns to the event loop.
        listColumn_->removeWidget(*it);
        (*it)->hide();
        (*it)->deleteLater();
        it = tiles_.erase(it);
    }
    order_.clear();
    for (const PosSettlement& settlement : pending) {
        QList<BankLedgerEntry> candidates = payoutCandidates(ledger, settlement.netCardPayoutPence);
        // A reference into the map: a new day starts as a null entry, and the assignment below
        // stores its tile there.
        SettlementMatchTile*& tile = tiles_[settlement.date];
        if (tile)
            tile->setCandidates(std::move(candidates));
        else
            tile = new SettlementMatchTile(settlement, std::move(candidates), container_, list_);
        // Taken out before being put back, so that order_.size() is the right index. The first
        // pending day goes to 0, the second to 1, and the empty text and the stretch stay behind
        // them.
        listColumn_->removeWidget(tile);
        listColumn_->insertWidget(int(order_.size()), tile);
        order_.append(settlement.date);
    }
    none_->setVisible(order_.isEmpty());
}

QList<SettlementMatchTile*> PosPayoutReconcileSheet::tiles() const
{
    QList<SettlementMatchTile*> shown;
    for (const QString& day : order_)
        shown.append(tiles_.value(day));
    return shown;
}

// Asks for the hidden flag rather than isVisible(), so the answer also holds before the sheet
// itself is on screen.
bool PosPayoutReconcileSheet::showsNoSettlements() const { return !none_->isHidden(); }

} // namespace ravelin::payables
