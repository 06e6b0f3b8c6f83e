/*
 * Damages a small list of past invoices and reads it under random import settings, to check that
 * what comes out is either complete or refused with a reason. Each round draws the bytes, the
 * column mapping and the options from its slice's generator, turns the bytes into a sheet and the
 * sheet into rows. Accepted rows, refused rows and a thrown Error are held to separate rules, and
 * two atomic counters gather the breaches for the assertions at the end.
 */
#include "fuzz/mutations.h"
#include "platform/error.h"
#include "utils/payables/invoice_import_rows.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace ravelin;
using ravelin::test::mutated;
using ravelin::test::onEveryCore;

namespace {

const QByteArray kHistoricInvoices = "Supplier,Invoice No,Date,Due,Amount,VAT,Paid,Paid On,Ref,Notes\r\n"
                                     "Acme Spirits,INV-1,01/03/2025,31/03/2025,\"£1,200.00\",200.00,Yes,05/03/2025,BACS1,first\r\n"
                                     "\"Kestrel, Ltd\",,2025-03-02,,99.5,,,,,\"a \"\"quoted\"\" note\"\r\n"
                                     "Bramble,B7,3 Mar 2025,1/4/25,12,2.40,p,,,\r\n";

// Leaves out about one key in five and gives the others a random header. Two fields may therefore
// share a column, and a field may point at "Missing", which the list does not have.
QMap<QString, QString> fuzzedMapping(std::mt19937& random)
{
    static const QStringList headers = {"Supplier", "Invoice No", "Date", "Due", "Amount", "VAT", "Paid", "Paid On", "Ref",
        "Notes", "Missing", ""};
    QMap<QString, QString> mapping;
    for (const QString& key : importFieldKeys()) {
        if (random() % 5 != 0)
            mapping.insert(key, headers[qsizetype(random() % headers.size())]);
    }
    return mapping;
}

// Mutated invoice lists: each reads into sound rows or fails with a message, never
// crashing.
TEST(InvoiceRowsFuzz, MutatedFilesReadIntoSoundRowsOrAClearError)
{
    std::atomic<int> unsound{0};
    std::atomic<int> unexplained{0};
    onEveryCore(200'000, 20261220u, [&](std::mt19937& random) {
        const QByteArray bytes = mutated(kHistoricInvoices, random);
        ImportReading reading;
        reading.mapping = fuzzedMapping(random);
        reading.amountsIncludeVat = random() % 2;
        reading.paidDefault = kPaidDefaults[random() % kPaidDefaults.size()];
        // A fixed day, so that the outcome does not depend on when the test runs.
        reading.today = QDate(2025, 6, 1);
        try {
            const ImportSheet sheet = readImportSheet(bytes);
            const ImportRowsRead read = readImportRows(sheet, reading);
            for (const ImportRow& row : read.rows) {
                if (row.csvSupplierName.trimmed().isEmpty() || !row.invoiceDate.isValid() || row.amountPence <= 0
                    || row.invoiceId.isEmpty() || row.paymentId.isEmpty() || (row.dueDate && !row.dueDate->isValid()))
                    ++unsound;
            }
            // The header is row 1 and the first invoice row 2, so a smaller number would lead the
            // user to no invoice.
            for (const RefusedImportRow& refused : read.refused) {
                if (refused.row < 2 || refused.reason.isEmpty())
                    ++unexplained;
            }
        } catch (const Error& e) {
            if (e.message().isEmpty())
                ++unexplained;
        } catch (...) {
            ++unexplained;
        }
    });
    EXPECT_EQ(unsound.load(), 0);
    EXPECT_EQ(unexplained.load(), 0);
}

} // namespace
