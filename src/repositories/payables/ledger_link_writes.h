#pragma once

#include "models/payables/ledger_links.h"
#include "platform/document_store/write_batch.h"

#include <QList>
#include <QStringList>

// The writes the bank and card ledgers share for their lines' links.
namespace ravelin::ledger {

// For each link, an update of its line's document in the ledger collection setting the
// field to the invoice id.
QList<platform::WriteBuilder> matchedInvoiceWrites(
    const QString& ledgerPath, const QList<LedgerInvoiceLink>& links, const QString& field);
// For each line, an update of its document removing the field.
QList<platform::WriteBuilder> fieldRemovals(const QString& ledgerPath, const QStringList& lineIds, const QString& field);

} // namespace ravelin::ledger
