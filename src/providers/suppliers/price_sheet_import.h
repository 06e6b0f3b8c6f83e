#pragma once

#include "models/operation_entry.h"
#include "models/pricing/price_change_audit.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_parsing_template.h"
#include "models/suppliers/supplier_product.h"
#include "utils/suppliers/price_sheet_parser.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// One import of a previewed price list into a supplier's catalogue, frozen when it is
// asked for: the rows under the import's price list, the new price-list entry (a new
// list only), the layout to remember with this import's counts, and the case-price
// changes of mapped rows (a re-import only).
struct PriceSheetImportPlan {
    static inline const QString kJournalKind = QStringLiteral("priceSheetImport");

    // The operation's id, drawn once when the import is asked for; also the session of
    // its price changes.
    QString operationId;
    QString supplierId;
    QString supplierName;
    QString priceListId;
    std::optional<PriceListRef> newEntry;
    QList<SupplierProduct> rows;
    SupplierParsingTemplate parsingTemplate;
    QList<PriceChangeAudit> priceChanges;
    qint64 parsed = 0;
    qint64 skipped = 0;

    bool operator==(const PriceSheetImportPlan&) const = default;

    QJsonObject toJson() const;
    // Throws ravelin::Error for what toJson did not write.
    static PriceSheetImportPlan fromJson(const QJsonObject& json);
};

// What the page asks to import.
struct PriceSheetImportAsk {
    Supplier supplier;
    // The entry re-imported; none for a new price list.
    std::optional<QString> priceListId;
    PriceSheetParseResult result;
    // The loaded file's name (kPastedPriceListName for pasted text), none without one.
    QString fileName;
    bool pasted = false;
    SupplierParsingTemplate parsingTemplate;
};

// The plan of an import against the catalogue as it stands: the rows carry the
// import's price list (a new one drawn for a new list), the time and no mapping; a
// mapped row of the re-imported list whose case price moves by more than 0.001 gives
// a price change signed by the account's e-mail.
PriceSheetImportPlan planPriceSheetImport(const PriceSheetImportAsk& ask, const QList<SupplierProduct>& catalogue,
    QDateTime now, std::optional<QString> accountEmail);

// Where an import stands once its writes are done: the rows of the list the new rows no
// longer hold, to be offered for archiving, and the price changes logged.
struct PriceSheetImportOutcome {
    QString operationId;
    QList<SupplierProduct> gone;
    qsizetype priceChanges = 0;
    qint64 parsed = 0;
    qint64 skipped = 0;
};

// Runs imports on the operation journal, each step recorded on disk before its write
// and noted after it: the catalogue merge (awaited; its failure fails the import), the new entry on
// the supplier as the list holds it now (awaited, and looked for first, so it is never
// added twice), the layout and the price changes (their failures are logged, not the
// import's). The operation stays open until the archiving is settled.
class PriceSheetImporter {
public:
    explicit PriceSheetImporter(state::ProviderContainer& container) : container_(container) {}

    // The plan of the ask against the catalogue now, signed by the signed-in account.
    PriceSheetImportPlan plan(const PriceSheetImportAsk& ask) const;
    // Starts the plan's operation, or carries on its open one (an import asked for again).
    QCoro::Task<PriceSheetImportOutcome> import(PriceSheetImportPlan plan);
    // Carries on the open operation from where its journal entry stands.
    QCoro::Task<PriceSheetImportOutcome> resume(QString operationId);
    // Archives the rows chosen (none: nothing) and ends the operation; gives the number archived.
    QCoro::Task<qsizetype> settleArchive(QString operationId, QStringList ids);
    // Ends it given up by a person; what was written stays.
    QCoro::Task<> giveUp(QString operationId, QString why);
    // The open imports of the supplier, oldest first.
    QList<OperationEntry> unfinishedFor(const QString& supplierId) const;

private:
    // Carries on the entry; `given` is its plan when the entry was made from it just now.
    QCoro::Task<PriceSheetImportOutcome> run(OperationEntry entry, std::optional<PriceSheetImportPlan> given = std::nullopt);

    state::ProviderContainer& container_;
};

} // namespace ravelin
