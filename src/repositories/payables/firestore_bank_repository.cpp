/*
 * Stores a shop's bank statements and their lines, the bank ledger, category rules, custom
 * categories and bank settings. List reads take their query from the builders at the end, and
 * queries() lists those same builders. Most bulk writes become a list of write builders for
 * commitBatches, so a failure can leave earlier chunks written. categoriseOpenLines and
 * linkPosSettlement commit their own batches instead, because they hold lines to the update time
 * read before. An import first finds out which ledger lines are new, then writes, since only new
 * lines receive category fields.
 */
#include "repositories/payables/firestore_bank_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"
#include "repositories/changed_fields.h"
#include "repositories/payables/ledger_link_writes.h"

#include <algorithm>

namespace ravelin {

namespace {

// A free coroutine with its own share of the store, so the read does not depend on the repository
// living on. A missing document gives a default configuration, not an error.
QCoro::Task<BankAccountConfig> readBankAccountConfig(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    co_return snapshot.exists ? BankAccountConfig::fromMap(snapshot.data) : BankAccountConfig();
}

QCoro::Task<QMap<QString, double>> readVatCategoryRates(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    QMap<QString, double> rates;
    // Without a stored map of rates the loop has nothing to do and the caller gets an empty map.
    const QVariantMap stored = stored::checkedMap(snapshot.data, FirestoreBankRepository::kRates).value_or(QVariantMap());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QVariant rate = it.value();
        if (rate.typeId() != QMetaType::Double && rate.typeId() != QMetaType::LongLong && rate.typeId() != QMetaType::Int)
            throw Error(QStringLiteral("The stored VAT rate of \"%1\" is not a number.").arg(it.key()));
        rates.insert(it.key(), rate.toDouble());
    }
    co_return rates;
}

// The stored lines of those asked, looked up a chunk at a time, one query after another.
QCoro::Task<QList<platform::DocumentSnapshot>> lookUpLedgerLines(
    std::shared_ptr<platform::DocumentStore> store, QList<platform::Query> lookups)
{
    QList<platform::DocumentSnapshot> found;
    // Results follow the order of the lookups, not that of the ids asked for, and an id that is
    // not stored is simply absent. With no lookups nothing is read.
    for (platform::Query& lookup : lookups) {
        const platform::QuerySnapshot snapshot = co_await store->get(std::move(lookup));
        found.append(snapshot.documents);
    }
    co_return found;
}

// Awaits a read that is handed in as a task, so storedLedgerIds can stay a plain function that
// chains the two.
QCoro::Task<QSet<QString>> idsOfLines(QCoro::Task<QList<platform::DocumentSnapshot>> reading)
{
    const QList<platform::DocumentSnapshot> documents = co_await std::move(reading);
    QSet<QString> ids;
    for (const platform::DocumentSnapshot& document : documents)
        ids.insert(document.id);
    co_return ids;
}

// Whether a stored line is open to the rules: it reads, it is uncategorised and it has no
// custom category.
bool storedLineIsOpen(const platform::DocumentSnapshot& document)
{
    // A line that cannot be read counts as not open, so a rule leaves it alone and one bad record
    // does not stop the others. Exceptions other than Error still reach the caller.
    try {
        const BankLedgerEntry line = BankLedgerEntry::fromMap(document.data);
        return line.categoryId == BankCategory::uncategorised && !line.customCategoryId;
    } catch (const Error&) {
        return false;
    }
}

QCoro::Task<QList<BankCategoryRule>> rulesInOrder(QCoro::Task<QList<BankCategoryRule>> reading)
{
    QList<BankCategoryRule> rules = co_await std::move(reading);
    // activeRulesQuery sets no order, so the order in which rules are tried is made here.
    // std::sort is not stable: rules that triedBefore does not tell apart may come out either way
    // round.
    std::sort(rules.begin(), rules.end(), &BankCategoryRule::triedBefore);
    co_return rules;
}

// Wraps the texts as variants, the form batchUpdateLedgerField takes for its values.
QMap<QString, QVariant> textValues(const QMap<QString, QString>& texts)
{
    QMap<QString, QVariant> values;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

QCoro::Task<QStringList> documentIdsOf(std::shared_ptr<platform::DocumentStore> store, platform::Query query)
{
    const platform::QuerySnapshot snapshot = co_await store->get(std::move(query));
    QStringList ids;
    ids.reserve(snapshot.documents.size());
    for (const platform::DocumentSnapshot& document : snapshot.documents)
        ids.append(document.id);
    co_return ids;
}

} // namespace

// The lines lie in a collection beneath the statement's document. In Firestore, removing a
// document leaves the collections beneath it in place, which is why deleteStatement has to remove
// the lines itself.
QString FirestoreBankRepository::transactionsPath(const QString& statementId) const
{
    return document(kStatements, statementId) + u'/' + kTransactions;
}

QCoro::Task<QList<BankStatement>> FirestoreBankRepository::getStatements() const
{
    return repository::readAll<BankStatement>(storeHandle(), statementsQuery());
}

QCoro::Task<> FirestoreBankRepository::createStatement(BankStatement statement) const
{
    // The local copy of the pointer keeps the store alive while the task waits. set() replaces the
    // document whole, so saving a statement again under the same id overwrites it.
    const auto store = storeForWrite();
    co_await store->set(document(kStatements, statement.id), statement.toMap());
}

QCoro::Task<> FirestoreBankRepository::createTransactions(QString statementId, QList<BankTransaction> lines) const
{
    // An empty list succeeds here before the store is checked, so it is not refused even without a
    // store id.
    if (lines.isEmpty())
        co_return;
    const QString path = transactionsPath(statementId);
    QList<platform::WriteBuilder> writes;
    writes.reserve(lines.size());
    for (const BankTransaction& line : lines) {
        // Each builder owns its path and data, since it runs later, when commitBatches fills a
        // batch, and the loop's variables are gone by then. For 1,200 lines that makes batches of
        // 500, 500 and 200.
        writes.append([linePath = path + u'/' + line.id, data = line.toMap()](platform::WriteBatch& batch) {
            batch.set(linePath, data);
        });
    }
    co_await commitBatches(std::move(writes));
}

QCoro::Task<QList<BankTransaction>> FirestoreBankRepository::getTransactions(QString statementId) const
{
    return repository::readAll<BankTransaction>(storeHandle(), transactionsQuery(statementId));
}

platform::ListenerRegistration FirestoreBankRepository::watchTransactions(const QString& statementId,
    std::function<void(QList<BankTransaction>)> onLines, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenAll<BankTransaction>(
        store(), transactionsQuery(statementId), std::move(onLines), std::move(onError));
}

QCoro::Task<> FirestoreBankRepository::deleteStatement(QString statementId) const
{
    // Checked before the first read, so that a call without a store id never looks for lines under
    // the placeholder store. The repository must outlive the task, because its members are used
    // again after the waits.
    requireStoreForWrite();
    const QString linesPath = transactionsPath(statementId);
    // Uses the unsorted query: one sorted by date would, in Firestore, miss lines without a date
    // and leave them behind.
    const QStringList lineIds = co_await documentIdsOf(storeHandle(), allTransactionsQuery(statementId));
    if (!lineIds.isEmpty()) {
        QList<platform::WriteBuilder> removals;
        removals.reserve(lineIds.size());
        for (const QString& id : lineIds)
            removals.append([path = linesPath + u'/' + id](platform::WriteBatch& batch) { batch.remove(path); });
        // The lines go before the statement. If a chunk fails, the statement is still there and
        // the deletion can be run again for the lines that remain.
        co_await commitBatches(std::move(removals));
    }
    const auto store = storeForWrite();
    co_await store->remove(document(kStatements, statementId));
}

QCoro::Task<bool> FirestoreBankRepository::statementStored(QString statementId, QStringList lineIds) const
{
    const platform::DocumentSnapshot statement = co_await storeHandle()->get(document(kStatements, statementId));
    // Lines found without their statement document do not count as a stored statement.
    if (!statement.exists)
        co_return false;
    const QStringList stored = co_await documentIdsOf(storeHandle(), allTransactionsQuery(statementId));
    const QSet<QString> held(stored.cbegin(), stored.cend());
    // Extra stored lines do no harm: asking for a and b is true when a, b and c are held, and
    // false when only a is. With no ids asked, the statement's existence decides, as all_of is
    // true for an empty range.
    co_return std::all_of(lineIds.cbegin(), lineIds.cend(), [&](const QString& id) { return held.contains(id); });
}

// This read and the two after it share ledgerQuery, so a change to its filter or order reaches all
// three.
QCoro::Task<repository::ReadableList<BankLedgerEntry>> FirestoreBankRepository::getLedger() const
{
    return repository::readReadable<BankLedgerEntry>(storeHandle(), ledgerQuery());
}

QCoro::Task<repository::PlacedList<BankLedgerEntry>> FirestoreBankRepository::getPlacedLedger() const
{
    return repository::readPlaced<BankLedgerEntry>(storeHandle(), ledgerQuery());
}

QCoro::Task<std::optional<repository::ListChanges<BankLedgerEntry>>> FirestoreBankRepository::getLedgerChanges(
    QString readTime, QStringList asked) const
{
    return repository::readChangesSince<BankLedgerEntry>(
        storeHandle(), ledgerQuery(), std::move(readTime), std::move(asked));
}

QCoro::Task<QList<platform::DocumentSnapshot>> FirestoreBankRepository::ledgerLinesById(QStringList ids) const
{
    QList<platform::Query> lookups;
    // Firestore limits how many values an In filter takes, so the ids are cut into chunks. mid()
    // stops at the end of the list: one id more than two full chunks gives three queries, the last
    // holding a single id. No ids give no query.
    for (qsizetype at = 0; at < ids.size(); at += kLookupChunk)
        lookups.append(ledgerLookupQuery(ids.mid(at, kLookupChunk)));
    return lookUpLedgerLines(storeHandle(), std::move(lookups));
}

QCoro::Task<QSet<QString>> FirestoreBankRepository::storedLedgerIds(QStringList ids) const
{
    return idsOfLines(ledgerLinesById(std::move(ids)));
}

QCoro::Task<QHash<QString, QString>> FirestoreBankRepository::storedMatchedInvoices(QStringList lineIds) const
{
    return ledger::storedMatchedInvoices(
        storeHandle(), collection(kLedger), std::move(lineIds), BankLedgerEntry::kMatchedInvoiceId);
}

// Ids in knownIds are taken as stored without a lookup. An id listed there by mistake is treated
// as an existing line, so its document would be written without category fields.
QCoro::Task<> FirestoreBankRepository::upsertLedgerEntries(QList<BankLedgerEntry> entries, QSet<QString> knownIds) const
{
    if (entries.isEmpty())
        co_return;
    requireStoreForWrite();
    QSet<QString> fresh = co_await newLedgerIds(entries, std::move(knownIds));
    co_await writeImportedLedgerEntries(std::move(entries), std::move(fresh));
}

// Gives the ids that are neither known nor stored. For entries a, b, b, c with a known, b and c
// are looked up once each; if c turns out to be stored, the result is b alone.
QCoro::Task<QSet<QString>> FirestoreBankRepository::newLedgerIds(QList<BankLedgerEntry> entries, QSet<QString> knownIds) const
{
    QStringList unknown;
    QSet<QString> asked;
    for (const BankLedgerEntry& entry : entries) {
        if (!knownIds.contains(entry.id) && !asked.contains(entry.id)) {
            asked.insert(entry.id);
            unknown.append(entry.id);
        }
    }
    const QSet<QString> stored = co_await storedLedgerIds(std::move(unknown));
    co_return asked.subtract(stored);
}

QCoro::Task<> FirestoreBankRepository::writeImportedLedgerEntries(QList<BankLedgerEntry> entries, QSet<QString> newIds) const
{
    if (entries.isEmpty())
        co_return;
    requireStoreForWrite();
    const QString ledger = collection(kLedger);
    QList<platform::WriteBuilder> writes;
    writes.reserve(entries.size());
    for (const BankLedgerEntry& entry : entries) {
        // The upsert fields go to old and new lines alike. The category fields are added for new
        // lines only, so importing a line again does not put back the category it was first given.
        QVariantMap fields = entry.toUpsertMap();
        if (newIds.contains(entry.id))
            fields.insert(entry.toCategoryMap());
        writes.append([path = ledger + u'/' + entry.id, fields = std::move(fields)](platform::WriteBatch& batch) {
            // Merge, not update, because a new line has no document yet; on an existing line it
            // keeps the fields the import does not carry.
            batch.merge(path, fields);
        });
    }
    co_await commitBatches(std::move(writes));
}

QCoro::Task<> FirestoreBankRepository::updateLedgerLine(QString lineId, QVariantMap fields) const
{
    const auto store = storeForWrite();
    // An update fails when the line does not exist, so a line deleted meanwhile is not brought
    // back as a document with only these fields.
    co_await store->update(document(kLedger, lineId), std::move(fields));
}

QCoro::Task<> FirestoreBankRepository::updateLedgerCategory(
    QString lineId, BankCategory category, LedgerCategoryWrite write) const
{
    return updateLedgerLine(std::move(lineId), ledger::categoryFields<BankLedgerEntry>(category, write));
}

QCoro::Task<> FirestoreBankRepository::batchUpdateLedgerCategory(
    QStringList lineIds, BankCategory category, std::optional<QString> customCategoryId) const
{
    if (lineIds.isEmpty())
        co_return;
    // Without a custom category the field is deleted, or a line would keep an old custom category
    // beside its new one. These fields are written whatever category the line holds now;
    // categoriseOpenLines is the variant that looks first.
    const QVariantMap fields{{BankLedgerEntry::kCategoryId, bankCategoryName(category)},
        {BankLedgerEntry::kAutoAssigned, true},
        {BankLedgerEntry::kCustomCategoryId,
            customCategoryId ? QVariant(*customCategoryId) : platform::FieldValue::deleteField()}};
    const QString ledger = collection(kLedger);
    QList<platform::WriteBuilder> writes;
    writes.reserve(lineIds.size());
    // A batch is written whole or not at all, so one missing line fails the up to 500 updates of
    // its chunk.
    for (const QString& id : lineIds)
        writes.append([path = ledger + u'/' + id, fields](platform::WriteBatch& batch) { batch.update(path, fields); });
    co_await commitBatches(std::move(writes));
}

// Categorises only lines that are still open when written: it reads them, filters them, and
// commits each with the update time it was read at. Chunks overtaken by another write are read and
// filtered afresh, in at most three rounds. The result holds the ids written, which may be fewer
// than asked.
QCoro::Task<QStringList> FirestoreBankRepository::categoriseOpenLines(
    QStringList lineIds, BankCategory category, std::optional<QString> customCategoryId) const
{
    // Each id may appear once only, as the final loop walks this list to build the result and
    // would report a repeated id twice.
    lineIds.removeDuplicates();
    if (lineIds.isEmpty())
        co_return QStringList();
    const std::shared_ptr<platform::DocumentStore> store = storeForWrite();
    const QVariantMap fields{{BankLedgerEntry::kCategoryId, bankCategoryName(category)},
        {BankLedgerEntry::kAutoAssigned, true},
        {BankLedgerEntry::kCustomCategoryId,
            customCategoryId ? QVariant(*customCategoryId) : platform::FieldValue::deleteField()}};
    const QString ledger = collection(kLedger);
    QSet<QString> written;
    QStringList pending = lineIds;
    constexpr int kMostAttempts = 3;
    // The condition needs no limit on attempts, since the last attempt throws in the catch below
    // instead of leaving ids pending.
    for (int attempt = 1; !pending.isEmpty(); ++attempt) {
        const QList<platform::DocumentSnapshot> stored = co_await ledgerLinesById(pending);
        // From here the list collects the ids for the next round. Lines that were not found or are
        // no longer open drop out for good.
        pending.clear();
        // Points into the snapshots read above, which stay unchanged until the end of this round.
        QList<const platform::DocumentSnapshot*> open;
        for (const platform::DocumentSnapshot& document : stored) {
            if (storedLineIsOpen(document))
                open.append(&document);
        }
        // Chunked here and not through commitBatches, because each chunk needs its own list of ids
        // and its own retry. With 1,200 open lines the chunks start at 0, 500 and 1,000.
        for (qsizetype at = 0; at < open.size(); at += kBatchSize) {
            platform::WriteBatch batch;
            QStringList ids;
            for (qsizetype i = at; i < std::min(open.size(), at + kBatchSize); ++i) {
                batch.update(ledger + u'/' + open[i]->id, fields);
                // A line this device wrote and whose write is still pending has no version
                // to hold it to; the write is this device's own.
                if (!open[i]->updateTime.isEmpty())
                    batch.requireUpdateTime(open[i]->updateTime);
                ids.append(open[i]->id);
            }
            try {
                // Ids count as written only once the commit has returned; a refused batch has
                // changed none of its lines.
                co_await store->commit(std::move(batch));
                for (const QString& id : std::as_const(ids))
                    written.insert(id);
            } catch (const platform::WritePreconditionError& e) {
                // Only a changed line is worth another read. A different reason, or a third
                // failure, ends the call with the error, while chunks committed before it stay
                // written.
                if (attempt == kMostAttempts || e.reason() != platform::WritePreconditionError::Reason::Changed)
                    throw;
                // The whole chunk goes round again, although perhaps one line changed. If that
                // line was given a category meanwhile, the next filter leaves it out and the
                // others are written.
                pending.append(ids);
            }
        }
    }
    // The set has no order of its own, so the result is rebuilt in the order the caller asked.
    QStringList inOrder;
    for (const QString& id : std::as_const(lineIds)) {
        if (written.contains(id))
            inOrder.append(id);
    }
    co_return inOrder;
}

QCoro::Task<> FirestoreBankRepository::batchUpdateLedgerVat(QMap<QString, double> vatOf, QStringList exemptIds) const
{
    if (vatOf.isEmpty() && exemptIds.isEmpty())
        co_return;
    const QString ledger = collection(kLedger);
    QList<platform::WriteBuilder> writes;
    writes.reserve(vatOf.size() + exemptIds.size());
    // An amount and an exemption exclude each other, so each write below sets one field and
    // deletes the other.
    const auto updating = [&](const QString& id, QVariantMap fields) {
        writes.append([path = ledger + u'/' + id, fields = std::move(fields)](platform::WriteBatch& batch) {
            batch.update(path, fields);
        });
    };
    for (auto it = vatOf.cbegin(); it != vatOf.cend(); ++it)
        updating(it.key(), {{BankLedgerEntry::kVatAmount, it.value()}, {BankLedgerEntry::kVatExempt, platform::FieldValue::deleteField()}});
    // Exemptions are queued after the amounts, so an id given in both ends up exempt and without
    // an amount.
    for (const QString& id : std::as_const(exemptIds))
        updating(id, {{BankLedgerEntry::kVatExempt, true}, {BankLedgerEntry::kVatAmount, platform::FieldValue::deleteField()}});
    co_await commitBatches(std::move(writes));
}

QCoro::Task<ledger::StoredLineLink> FirestoreBankRepository::storedLineLink(QString lineId) const
{
    return ledger::storedLineLink(storeHandle(), document(kLedger, lineId), BankLedgerEntry::kMatchedInvoiceId);
}

QCoro::Task<std::optional<QString>> FirestoreBankRepository::storedMatchedInvoice(QString lineId) const
{
    return ledger::storedMatchedInvoice(storeHandle(), document(kLedger, lineId), BankLedgerEntry::kMatchedInvoiceId);
}

QCoro::Task<> FirestoreBankRepository::batchUpdateLedgerMatchedInvoice(QList<LedgerInvoiceLink> links) const
{
    if (links.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes = ledger::matchedInvoiceWrites(collection(kLedger), links, BankLedgerEntry::kMatchedInvoiceId);
    co_await commitBatches(std::move(writes));
}

QCoro::Task<> FirestoreBankRepository::batchClearLedgerMatchedInvoices(QStringList lineIds) const
{
    return batchClearLedgerField(std::move(lineIds), BankLedgerEntry::kMatchedInvoiceId);
}

QCoro::Task<> FirestoreBankRepository::batchLinkLedgerLines(QList<LedgerInvoiceLink> links) const
{
    if (links.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes = linkWrites(links);
    co_await commitBatches(std::move(writes));
}

// Builds the writes without committing them. Unlike batchUpdateLedgerMatchedInvoice, it also hands
// over the two suggestion fields along with the matched invoice field.
QList<platform::WriteBuilder> FirestoreBankRepository::linkWrites(const QList<LedgerInvoiceLink>& links) const
{
    return ledger::linkWrites(collection(kLedger), links, BankLedgerEntry::kMatchedInvoiceId,
        {BankLedgerEntry::kSuggestedSupplierId, BankLedgerEntry::kSuggestedPayeeId});
}

QCoro::Task<> FirestoreBankRepository::batchUpdateLedgerSuggestedSupplier(QMap<QString, QString> supplierOf) const
{
    return batchUpdateLedgerField(textValues(supplierOf), BankLedgerEntry::kSuggestedSupplierId);
}

QCoro::Task<> FirestoreBankRepository::batchClearLedgerSuggestedSupplier(QStringList lineIds) const
{
    return batchClearLedgerField(std::move(lineIds), BankLedgerEntry::kSuggestedSupplierId);
}

QCoro::Task<> FirestoreBankRepository::batchUpdateLedgerSuggestedPayee(QMap<QString, QString> payeeOf) const
{
    return batchUpdateLedgerField(textValues(payeeOf), BankLedgerEntry::kSuggestedPayeeId);
}

QCoro::Task<> FirestoreBankRepository::batchClearLedgerSuggestedPayee(QStringList lineIds) const
{
    return batchClearLedgerField(std::move(lineIds), BankLedgerEntry::kSuggestedPayeeId);
}

QCoro::Task<> FirestoreBankRepository::updateLedgerLinkedCreditCard(QString lineId, std::optional<QString> cardId) const
{
    // No card deletes the field instead of storing an empty value in it.
    return updateLedgerLine(std::move(lineId),
        {{BankLedgerEntry::kLinkedCreditCardId, cardId ? QVariant(*cardId) : platform::FieldValue::deleteField()}});
}

QCoro::Task<> FirestoreBankRepository::updateLedgerMatchedPosSettlement(
    QString lineId, std::optional<QString> settlementId) const
{
    // An absent settlement goes through stored::nullable, not through the delete marker used for
    // the card above.
    return updateLedgerLine(std::move(lineId), {{BankLedgerEntry::kMatchedPosSettlementId, stored::nullable(settlementId)}});
}

QCoro::Task<std::optional<FirestoreBankRepository::StoredLedgerLine>> FirestoreBankRepository::getStoredLedgerLine(
    QString lineId) const
{
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await documents->get(document(kLedger, lineId));
    // A document without fields is treated like a missing one. An unreadable line is not: the
    // error from fromMap reaches the caller. The update time returned here is the version
    // linkPosSettlement expects.
    if (!snapshot.exists || snapshot.data.isEmpty())
        co_return std::nullopt;
    co_return StoredLedgerLine{BankLedgerEntry::fromMap(snapshot.data), snapshot.updateTime};
}

QCoro::Task<> FirestoreBankRepository::linkPosSettlement(
    QString lineId, QString settlementId, QString updateTime, QList<platform::WriteBuilder> with) const
{
    const auto documents = storeForWrite();
    platform::WriteBatch batch;
    // The link holds only while the line is at the version the caller read. If it has changed
    // since, the whole batch is refused, the accompanying writes included.
    batch.update(document(kLedger, lineId), {{BankLedgerEntry::kMatchedPosSettlementId, settlementId}})
        .requireUpdateTime(updateTime);
    // The caller's writes join the same batch so that they and the link succeed or fail together.
    // They are not chunked, so all of them must fit in one batch.
    for (const platform::WriteBuilder& write : std::as_const(with))
        write(batch);
    co_await documents->commit(std::move(batch));
}

// Writes one field on many lines, each with its own value, for the supplier and payee suggestions.
// The lines must exist, as these are updates.
QCoro::Task<> FirestoreBankRepository::batchUpdateLedgerField(QMap<QString, QVariant> valueOf, QString field) const
{
    if (valueOf.isEmpty())
        co_return;
    const QString ledger = collection(kLedger);
    QList<platform::WriteBuilder> writes;
    writes.reserve(valueOf.size());
    for (auto it = valueOf.cbegin(); it != valueOf.cend(); ++it) {
        writes.append([path = ledger + u'/' + it.key(), fields = QVariantMap{{field, it.value()}}](
                          platform::WriteBatch& batch) { batch.update(path, fields); });
    }
    co_await commitBatches(std::move(writes));
}

QCoro::Task<> FirestoreBankRepository::batchClearLedgerField(QStringList lineIds, QString field) const
{
    if (lineIds.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes = ledger::fieldRemovals(collection(kLedger), lineIds, field);
    co_await commitBatches(std::move(writes));
}

QCoro::Task<QList<BankCategoryRule>> FirestoreBankRepository::getCategoryRules() const
{
    return rulesInOrder(repository::readAll<BankCategoryRule>(storeHandle(), activeRulesQuery()));
}

QCoro::Task<> FirestoreBankRepository::saveCategoryRule(BankCategoryRule rule) const
{
    const auto store = storeForWrite();
    co_await store->set(document(kCategoryRules, rule.id), rule.toMap());
}

QCoro::Task<> FirestoreBankRepository::deleteCategoryRule(QString id) const
{
    const auto store = storeForWrite();
    co_await store->remove(document(kCategoryRules, id));
}

QCoro::Task<QList<BankCustomCategory>> FirestoreBankRepository::getCustomCategories() const
{
    return repository::readAll<BankCustomCategory>(storeHandle(), customCategoriesQuery());
}

QCoro::Task<> FirestoreBankRepository::saveCustomCategory(BankCustomCategory category) const
{
    const auto store = storeForWrite();
    co_await store->set(document(kCustomCategories, category.id), category.toMap());
}

QCoro::Task<> FirestoreBankRepository::deleteCustomCategory(QString id) const
{
    const auto store = storeForWrite();
    // Removes the category's own document only; ledger lines that name its id are not touched.
    co_await store->remove(document(kCustomCategories, id));
}

QCoro::Task<BankAccountConfig> FirestoreBankRepository::getBankAccountConfig() const
{
    return readBankAccountConfig(storeHandle(), document(kConfig, kBankAccount));
}

QCoro::Task<> FirestoreBankRepository::saveBankAccountConfig(BankAccountConfig held, BankAccountConfig saved) const
{
    // Only fields that differ between the two configurations are written, so a change another
    // device made to a different field survives. Equal configurations write nothing.
    QVariantMap fields = repository::changedFields(held.toMap(), saved.toMap());
    if (fields.isEmpty())
        co_return;
    const auto store = storeForWrite();
    // The names must be taken before the call, where the map is moved from.
    QStringList names = fields.keys();
    co_await store->mergeFields(document(kConfig, kBankAccount), std::move(fields), std::move(names));
}

QCoro::Task<> FirestoreBankRepository::saveInvoiceCsvMapping(QMap<QString, QString> mapping) const
{
    const auto store = storeForWrite();
    QVariantMap stored;
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
        stored.insert(it.key(), it.value());
    // The mapping is one field of the mask, so it is replaced as a whole: a column missing from
    // the new mapping goes, while the other bank account settings stay.
    QVariantMap fields{{BankAccountConfig::kInvoiceCsvMapping, stored}};
    QStringList names{BankAccountConfig::kInvoiceCsvMapping};
    co_await store->mergeFields(document(kConfig, kBankAccount), std::move(fields), std::move(names));
}

QCoro::Task<QMap<QString, double>> FirestoreBankRepository::getVatCategoryRates() const
{
    return readVatCategoryRates(storeHandle(), document(kConfig, kVatCategoryRates));
}

platform::Query FirestoreBankRepository::statementsQuery() const
{
    return platform::Query(collection(kStatements))
        .orderBy(BankStatement::kStartDate, platform::Query::Direction::Descending);
}

platform::Query FirestoreBankRepository::transactionsQuery(const QString& statementId) const
{
    return platform::Query(transactionsPath(statementId)).orderBy(BankTransaction::kDate);
}

// Has no sort order on purpose of completeness: deleteStatement and statementStored need each
// line, dated or not.
platform::Query FirestoreBankRepository::allTransactionsQuery(const QString& statementId) const
{
    return platform::Query(transactionsPath(statementId));
}

platform::Query FirestoreBankRepository::ledgerQuery() const
{
    return platform::Query(collection(kLedger)).orderBy(BankLedgerEntry::kDate);
}

// Matches on document ids. The caller keeps the list within kLookupChunk, as nothing here cuts it.
platform::Query FirestoreBankRepository::ledgerLookupQuery(const QStringList& ids) const
{
    QVariantList values;
    values.reserve(ids.size());
    for (const QString& id : ids)
        values.append(id);
    return platform::Query(collection(kLedger)).where(platform::Query::kDocumentId, platform::Query::Op::In, values);
}

platform::Query FirestoreBankRepository::activeRulesQuery() const
{
    return platform::Query(collection(kCategoryRules))
        .where(BankCategoryRule::kActive, platform::Query::Op::Equal, true);
}

platform::Query FirestoreBankRepository::customCategoriesQuery() const
{
    return platform::Query(collection(kCustomCategories)).orderBy(BankCustomCategory::kName);
}

// The ids s1, l1 and l2 are samples that only give the queries their shape. A query builder added
// above needs an entry here too, or its index goes unchecked.
QList<RepositoryQuery> FirestoreBankRepository::queries() const
{
    const QString statement = QStringLiteral("s1");
    return {
        {QStringLiteral("bank statements, latest first"), statementsQuery()},
        {QStringLiteral("statement lines by date"), transactionsQuery(statement)},
        {QStringLiteral("statement lines to delete"), allTransactionsQuery(statement)},
        {QStringLiteral("ledger by date"), ledgerQuery()},
        {QStringLiteral("ledger lines by id"), ledgerLookupQuery({QStringLiteral("l1"), QStringLiteral("l2")})},
        {QStringLiteral("active bank rules"), activeRulesQuery()},
        {QStringLiteral("custom categories by name"), customCategoriesQuery()},
    };
}

} // namespace ravelin
