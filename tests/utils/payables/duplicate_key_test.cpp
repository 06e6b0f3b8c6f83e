/*
 * Checks when two invoices count as the same one entered twice. The key joins the supplier's name
 * and the invoice number after both are brought to one form, and an invoice without a usable
 * number, or an expense receipt, has no key. The index is built once from the held invoices and
 * then asked about a probe, which is never reported as its own duplicate.
 */
#include "utils/payables/duplicate_key.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Date, amount and supplier id are the same for every invoice made here, so only the name, number
// and type can make keys differ.
Invoice numbered(const QString& id, const QString& supplier, std::optional<QString> number,
    InvoiceType type = InvoiceType::supplierInvoice)
{
    Invoice invoice = Invoice::create({.invoiceDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0)), .supplierId = "s1",
        .supplierName = supplier, .amount = 10, .invoiceNumber = number});
    invoice.id = id;
    invoice.invoiceType = type;
    return invoice;
}

TEST(DuplicateKey, SupplierNamesAndNumbersCompareTrimmedAndWithoutCase)
{
    // The name is lowered and the number is raised, each after trimming, and a bar joins them.
    EXPECT_EQ(duplicateKeyOf(numbered("a", " Acme Ltd ", " inv-7 ")), "acme ltd|INV-7");
    EXPECT_EQ(duplicateKeyOf(numbered("a", "Acme", std::nullopt)), std::nullopt);
    // A number of spaces only is empty after trimming and counts as no number. Otherwise all such
    // invoices of one supplier would be duplicates of each other.
    EXPECT_EQ(duplicateKeyOf(numbered("a", "Acme", " ")), std::nullopt);
    EXPECT_EQ(duplicateKeyOf(numbered("a", "Acme", "R-1", InvoiceType::expenseReceipt)), std::nullopt);
}

TEST(DuplicateKey, TheIndexFindsTheFirstOtherInvoiceOfTheSameKey)
{
    // List order matters, as the first holder of a key is the one reported. a and c share one key,
    // and d, e and f share another: raising ß gives SS, so all three numbers become STRASSE-9. g
    // is a receipt and has no key.
    const DuplicateIndex index({numbered("a", "Acme", "1"), numbered("b", "Ward", "1"), numbered("c", " ACME", "1 "),
        numbered("d", "Crème Brûlée Co", "straße-9"), numbered("e", "crème brûlée co", "STRASSE-9"),
        numbered("f", "CRÈME BRÛLÉE CO", "STRAßE-9"), numbered("g", "Acme", "2", InvoiceType::expenseReceipt)});
    const struct {
        const char* name;
        Invoice probe;
        std::optional<QString> found;
    } cases[] = {
        {"a new one of a held key", numbered("new", "acme", "1"), "a"},
        {"the first holder itself", numbered("a", "Acme", "1"), "c"},
        {"the same number from another supplier", numbered("new", "Coastal", "1"), std::nullopt},
        {"beyond ASCII, raised as the text is", numbered("new", "crème brûlée co ", "straße-9"), "d"},
        {"a number whose upper case is longer", numbered("d", "Crème Brûlée Co", "Straße-9"), "e"},
        {"an expense receipt's reference", numbered("new", "Acme", "2"), std::nullopt},
        {"no number", numbered("new", "Acme", std::nullopt), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe's id is what excludes it: a probe with id a skips a and finds c, and one with
        // id d skips d and finds e.
        const std::optional<Invoice> found = index.findDuplicate(c.probe);
        EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.found);
    }
}

TEST(DuplicateKey, ManyInvoicesOfOneNumberAreAllFound)
{
    QList<Invoice> invoices;
    // All 300 share the number 1 and differ only by supplier, so the last one must still be found
    // by its full key.
    for (int i = 0; i < 300; ++i)
        invoices.append(numbered(QString::number(i), QString("Supplier %1").arg(i), "1"));
    const DuplicateIndex index(invoices);
    EXPECT_EQ(index.findDuplicate(numbered("new", "supplier 299", "1"))->id, "299");
    EXPECT_FALSE(index.findDuplicate(numbered("new", "Supplier 300", "1")));
}

} // namespace
