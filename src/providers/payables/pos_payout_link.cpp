/*
 * Links one bank ledger line to one till settlement, so that each document names the other. Each
 * attempt reads both documents afresh, refuses the link if either is missing or taken, and writes
 * both sides on condition that neither has changed since the read. A failed condition leads to
 * another attempt, up to the limit. The held ledger list is patched once the link is known to be
 * stored, or when the line turns out to belong to another settlement. The settlement's id doubles
 * as its day in the messages.
 */
#include "providers/payables/bank_providers.h"

#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "providers/pos/pos_repositories.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/pos/firestore_pos_settlement_repository.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {

// Reads and writes of one link, when another device changes one of its two documents in
// between each time.
constexpr int kPayoutLinkAttempts = 3;

// Why the line and the settlement, as read, cannot be linked; none when they can.
std::optional<QString> payoutLinkRefusal(const QString& lineId, const std::optional<FirestoreBankRepository::StoredLedgerLine>& line,
    const QString& day, const std::optional<FirestorePosSettlementRepository::Stored>& settlement)
{
    if (!line)
        return QStringLiteral("The bank transaction is no longer in the ledger.");
    if (!settlement)
        return QStringLiteral("There is no till settlement of %1.").arg(day);
    // A side that already names the right partner is no obstacle, so a link present on one side
    // only can still be completed.
    const std::optional<QString>& lineSettlement = line->line.matchedPosSettlementId;
    if (lineSettlement && *lineSettlement != day)
        return QStringLiteral("The bank transaction is already the payout of the settlement of %1.").arg(*lineSettlement);
    const std::optional<QString>& dayLine = settlement->settlement.bankTransactionId;
    if (dayLine && *dayLine != lineId)
        return QStringLiteral("The settlement of %1 is already linked to another bank transaction.").arg(day);
    // Reconciled with no bank line recorded means it was settled some other way. If its line is
    // this one, the test is passed over.
    if (!dayLine && settlement->settlement.status == PosSettlementStatus::reconciled)
        return QStringLiteral("The settlement of %1 is already reconciled.").arg(day);
    // The writes are conditioned on these update times, so without both of them there is nothing
    // to check against.
    if (line->updateTime.isEmpty() || settlement->updateTime.isEmpty())
        return QStringLiteral("The bank transaction or the settlement is still being saved on this device; try again in a moment.");
    return std::nullopt;
}

} // namespace

QCoro::Task<> BankLedgerNotifier::linkPosSettlement(QString lineId, QString settlementId)
{
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreBankRepository> bank = this->repository();
    const std::shared_ptr<FirestorePosSettlementRepository> settlements = container.read(posSettlementRepositoryProvider);
    for (int attempt = 1;; ++attempt) {
        const std::optional<FirestoreBankRepository::StoredLedgerLine> line = co_await bank->getStoredLedgerLine(lineId);
        const std::optional<FirestorePosSettlementRepository::Stored> settlement = co_await settlements->getStored(settlementId);
        // Tested before the refusals, so that repeating a finished link succeeds even while an
        // update time is still empty. An absent optional never equals an id.
        if (line && settlement && line->line.matchedPosSettlementId == settlementId
            && settlement->settlement.bankTransactionId == lineId)
            break;
        if (const std::optional<QString> why = payoutLinkRefusal(lineId, line, settlementId, settlement)) {
            // A line linked elsewhere meanwhile is held as stored, so that it is offered no more.
            if (line && line->line.matchedPosSettlementId && *line->line.matchedPosSettlementId != settlementId) {
                const QStringList lineIds{lineId};
                const std::optional<QString> stored = line->line.matchedPosSettlementId;
                container.notifier(bankLedgerProvider).patchLines(
                    lineIds, [stored](BankLedgerEntry& held) { held.matchedPosSettlementId = stored; });
            }
            throw Error(*why);
        }
        // Built anew in each attempt, since the list is moved into the write and carries the
        // update time just read.
        QList<platform::WriteBuilder> settlementSide;
        settlementSide.append(settlements->linkBankTransactionWrite(settlementId, lineId, settlement->updateTime));
        bool changedMeanwhile = false;
        // Only a failed precondition leads to another attempt; any other error goes straight to
        // the caller.
        try {
            co_await bank->linkPosSettlement(lineId, settlementId, line->updateTime, std::move(settlementSide));
        } catch (const platform::WritePreconditionError&) {
            changedMeanwhile = true;
        }
        if (!changedMeanwhile)
            break;
        // With a limit of 3, the third failed write throws here and no fourth read takes place.
        if (attempt == kPayoutLinkAttempts)
            throw Error(QStringLiteral("The bank transaction or the settlement kept changing on another device; nothing was linked."));
    }
    const QStringList lineIds{lineId};
    container.notifier(bankLedgerProvider).patchLines(
        lineIds, [settlementId](BankLedgerEntry& line) { line.matchedPosSettlementId = settlementId; });
}

} // namespace ravelin
