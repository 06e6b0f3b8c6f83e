#pragma once

#include "models/payables/ledger_links.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "utils/payables/invoice_import_rows.h"

#include <QDateTime>
#include <QList>

namespace ravelin::payables {

// What the import writes: one entry per included row, its invoice and (paid) its one
// bacs payment under the row's own ids, so that a retry rewrites the same documents,
// and the bank lines to mark with their invoice.
struct ImportCommit {
    QList<InvoiceImportEntry> entries;
    QList<LedgerInvoiceLink> bankLinks;
};

// Throws ravelin::Error, before anything is written, for an included row without a
// supplier.
ImportCommit importCommitOf(const QList<ImportRow>& rows, const QDateTime& createdAt);

// The message after an import, over the entries stored (not skipped): "Imported 3
// invoices — 1 bank-confirmed, 1 paid without bank confirmation, 1 outstanding", or
// "Imported 1 invoice (1 paid, 0 outstanding)" when every paid one is confirmed, with
// " · 1 duplicate skipped" when some were.
QString importSummary(const QList<InvoiceImportEntry>& stored, int duplicates);

} // namespace ravelin::payables
