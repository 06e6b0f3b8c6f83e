/*
 * Checks that payable records keep their meaning as they pass between typed structs and the
 * QVariantMap form they are stored in, and that the values derived from them are right. The
 * stored-form cases start from a small map, change a key and read it with fromMap, or build a
 * record, write it with toMap and read it back. Payment status is worked out from an amount and a
 * list of payments, while the overdue test and the start of the bank account's period also depend
 * on a date passed in. Table rows carry a name, so a failure shows which case broke.
 */
#include "models/payables/bank_account_config.h"
#include "models/payables/bank_ledger_entry.h"
#include "models/payables/credit_card_ledger_entry.h"
#include "models/payables/expense_payee.h"
#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "models/payables/payment_status.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// No zone is given, so these are local times. kMarch3 alone has a time of day, so losing it on the
// way through a record or a rule would show.
const QDateTime kMarch1(QDate(2025, 3, 1), QTime(0, 0));
const QDateTime kMarch2(QDate(2025, 3, 2), QTime(0, 0));
const QDateTime kMarch3(QDate(2025, 3, 3), QTime(9, 30));

InvoicePayment paying(double amount, const QDateTime& on)
{
    return InvoicePayment::create({.amount = amount, .paymentDate = on});
}

// The least a stored invoice holds, with the given keys added or replaced.
QVariantMap storedInvoice(const QVariantMap& extra = {})
{
    // The dates carry no zone and read as local time, which is why they compare equal to the
    // kMarch constants.
    QVariantMap map{{"id", "i1"}, {"supplierName", "Acme"}, {"invoiceDate", "2025-03-01T00:00:00.000"},
        {"invoiceAmount", 100.0}, {"createdAt", "2025-03-01T10:00:00.000"}};
    // insert replaces the value of a key already there, so extra wins over the defaults. It cannot
    // leave a key out: a test that needs one missing removes it from the returned map.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

TEST(PaymentStatusRule, WholePenceDecideTheStatusAndTheLatestPaymentTheDate)
{
    const struct {
        const char* name;
        double amount;
        QList<InvoicePayment> payments;
        // The status and, beside it, a date that is set only when the status is paid and there is
        // a payment to take it from. The first row expects kMarch3 although that payment is second
        // in the list, so the latest date counts and not the last entry.
        PaymentStatus expected;
    } cases[] = {
        {"thirds that float below the amount", 100.0,
            {paying(33.33, kMarch1), paying(33.33, kMarch3), paying(33.34, kMarch2)}, {InvoiceStatus::paid, kMarch3}},
        {"nothing paid", 100.0, {paying(0.0, kMarch1)}, {InvoiceStatus::outstanding, std::nullopt}},
        {"a penny", 100.0, {paying(0.01, kMarch1)}, {InvoiceStatus::partiallyPaid, std::nullopt}},
        {"a penny short", 100.0, {paying(99.99, kMarch1)}, {InvoiceStatus::partiallyPaid, std::nullopt}},
        {"nothing owed, nothing paid", 0.0, {}, {InvoiceStatus::paid, std::nullopt}},
        {"overpaid", 10.0, {paying(12.0, kMarch2)}, {InvoiceStatus::paid, kMarch2}},
        {"a refund takes it back", 10.0, {paying(10.0, kMarch1), paying(-4.0, kMarch2)},
            {InvoiceStatus::partiallyPaid, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Amounts are compared as whole pence: 3333 + 3333 + 3334 is 10000, which settles 100.00,
        // whereas a sum of doubles can land just under it. A negative payment subtracts, so 1000 -
        // 400 leaves 600 of 1000 pence and the invoice is partially paid again.
        EXPECT_EQ(paymentStatusOf(c.amount, c.payments), c.expected);
    }
    EXPECT_EQ(paidPenceOf({paying(33.33, kMarch1), paying(33.33, kMarch1), paying(33.34, kMarch1)}), 10000);
}

TEST(InvoiceRecord, StoredFormReadsOlderAndOtherRecords)
{
    const struct {
        const char* name;
        QVariantMap extra;
        InvoiceStatus status;
        std::optional<QDateTime> dueDate;
        // A missing category stays unset, but a stored name that matches none becomes other, so
        // the two can still be told apart after reading.
        std::optional<BankCategory> category;
        InvoiceType type;
    } cases[] = {
        {"no status", {}, InvoiceStatus::outstanding, std::nullopt, std::nullopt, InvoiceType::supplierInvoice},
        {"stored overdue", {{"status", "overdue"}}, InvoiceStatus::overdue, std::nullopt, std::nullopt,
            InvoiceType::supplierInvoice},
        {"an earlier version's part paid", {{"status", "partPaid"}}, InvoiceStatus::partiallyPaid, std::nullopt,
            std::nullopt, InvoiceType::supplierInvoice},
        {"an unknown status", {{"status", "lost"}}, InvoiceStatus::outstanding, std::nullopt, std::nullopt,
            InvoiceType::supplierInvoice},
        {"an unknown category and type", {{"expenseCategory", "retired"}, {"invoiceType", "bill"}},
            InvoiceStatus::outstanding, std::nullopt, BankCategory::other, InvoiceType::supplierInvoice},
        {"a due date that is no date", {{"dueDate", "next Tuesday"}}, InvoiceStatus::outstanding, std::nullopt,
            std::nullopt, InvoiceType::supplierInvoice},
        {"a due date", {{"dueDate", "2025-03-02T00:00:00.000"}, {"invoiceType", "expenseReceipt"}},
            InvoiceStatus::outstanding, kMarch2, std::nullopt, InvoiceType::expenseReceipt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Invoice invoice = Invoice::fromMap(storedInvoice(c.extra));
        // The status is taken as stored and not worked out from the due date: the overdue row has
        // no due date at all. A missing or unknown name gives outstanding.
        EXPECT_EQ(invoice.status, c.status);
        // An unreadable due date is dropped and the invoice still reads, whereas an unreadable
        // invoice date or creation time makes fromMap throw.
        EXPECT_EQ(invoice.dueDate, c.dueDate);
        EXPECT_EQ(invoice.expenseCategory, c.category);
        EXPECT_EQ(invoice.invoiceType, c.type);
        // No row stores a currency or the bankLinked flag, so these two are the defaults for
        // missing keys.
        EXPECT_EQ(invoice.currency, "GBP");
        EXPECT_FALSE(invoice.bankLinked);
    }

    // A record made before the creation time was kept counts as made on its invoice date.
    QVariantMap older = storedInvoice();
    // The fallback is for a missing key only. A createdAt that is present but does not read as a
    // date is an error.
    older.remove("createdAt");
    EXPECT_EQ(Invoice::fromMap(older).createdAt, kMarch1);
    // What another system stored in UTC is read and written back as it came.
    const Invoice utc = Invoice::fromMap(storedInvoice({{"invoiceDate", "2025-03-01T09:15:00.000Z"}}));
    EXPECT_EQ(utc.invoiceDate.timeSpec(), Qt::UTC);
    EXPECT_EQ(utc.toMap().value("invoiceDate"), "2025-03-01T09:15:00.000Z");
    // Part paid is written by its own name.
    EXPECT_EQ(Invoice::fromMap(storedInvoice({{"status", "partPaid"}})).toMap().value("status"), "partiallyPaid");
}

TEST(InvoiceRecord, ADocumentWithoutItsCoreFieldsCannotBeRead)
{
    const struct {
        const char* name;
        QString key;
        QVariant value; // none: the key removed
    } cases[] = {
        {"no id", "id", {}},
        {"no supplier name", "supplierName", {}},
        {"no amount", "invoiceAmount", {}},
        {"an amount in words", "invoiceAmount", "a hundred"},
        {"no invoice date", "invoiceDate", {}},
        {"an invoice date that is no date", "invoiceDate", "1st March"},
        {"a creation time that is no date", "createdAt", "yesterday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap map = storedInvoice();
        // A default QVariant is invalid, which is how a row asks for its key to be taken out. A
        // text such as "1st March" is valid and replaces the stored value.
        if (c.value.isValid())
            map.insert(c.key, c.value);
        else
            map.remove(c.key);
        // Only an Error passes here; another exception type, or a record filled with defaults,
        // fails the row.
        EXPECT_THROW(Invoice::fromMap(map), Error);
    }
    // A whole amount may be held as an integer, so both numeric kinds are accepted, unlike the
    // amount in words.
    EXPECT_EQ(Invoice::fromMap(storedInvoice({{"invoiceAmount", qint64(100)}})).invoiceAmount, 100.0);
}

TEST(InvoiceRecord, WrittenKeysFollowTheFlagsAndEveryFieldComesBack)
{
    const Invoice plain = Invoice::create({.invoiceDate = kMarch1, .supplierId = "s1", .supplierName = "Acme", .amount = 12.5});
    const QVariantMap map = plain.toMap();
    // A false bankLinked and the supplierInvoice type are left out. fromMap supplies the same
    // values for missing keys, so nothing is lost on the way back.
    EXPECT_FALSE(map.contains("bankLinked"));
    EXPECT_FALSE(map.contains("invoiceType"));
    for (const char* always : {"currency", "status", "createdAt"})
        EXPECT_TRUE(map.contains(always)) << always;
    EXPECT_EQ(map.value("status"), "outstanding");
    EXPECT_EQ(Invoice::fromMap(map), plain);

    // Together with the copyWith below, this fills in the flag, type and dates that the plain
    // invoice leaves out, so the round trip covers their keys as well.
    Invoice full = Invoice::createExpenseReceipt({.invoiceDate = kMarch1, .payeeId = "p1", .payeeName = "Power Co",
        .amount = 80.0, .expenseCategory = BankCategory::utilities, .dueDate = kMarch2, .invoiceNumber = "", .notes = "Q1"});
    full = full.copyWith({.status = InvoiceStatus::paid, .pdfStoragePath = "stores/s/invoices/x/invoice.pdf",
        .paidAt = kMarch3, .bankLinked = true});
    EXPECT_EQ(full.toMap().value("bankLinked"), true);
    EXPECT_EQ(full.toMap().value("invoiceType"), "expenseReceipt");
    // If toMap tested for emptiness instead of presence, the key would be dropped and the number
    // would come back unset.
    EXPECT_EQ(full.toMap().value("invoiceNumber"), ""); // an empty text counts as set
    EXPECT_EQ(Invoice::fromMap(full.toMap()), full);
}

TEST(InvoiceRecord, NewRecordsAndCopies)
{
    // Taken before the record is made, as a lower bound for the createdAt that create reads from
    // the clock.
    const QDateTime before = QDateTime::currentDateTime();
    const Invoice invoice = Invoice::create({.invoiceDate = kMarch1, .supplierId = "s1", .supplierName = "Acme",
        .amount = 40.0, .invoiceNumber = "INV-1", .supplierOrderId = "o1"});
    EXPECT_EQ(invoice.id.size(), 36);
    EXPECT_EQ(invoice.invoiceType, InvoiceType::supplierInvoice);
    EXPECT_EQ(invoice.status, InvoiceStatus::outstanding);
    EXPECT_EQ(invoice.currency, "GBP");
    EXPECT_EQ(invoice.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_GE(invoice.createdAt, before);
    EXPECT_EQ(invoice.supplierOrderId, "o1");
    // An optional tests true when it holds a value, whatever that value is, so this fails as soon
    // as one of them is set.
    EXPECT_FALSE(invoice.payeeId || invoice.pdfStoragePath || invoice.paidAt || invoice.bankLinked);

    const Invoice receipt = Invoice::createExpenseReceipt(
        {.invoiceDate = kMarch1, .payeeId = "p1", .payeeName = "Power Co", .amount = 80.0});
    EXPECT_EQ(receipt.invoiceType, InvoiceType::expenseReceipt);
    // An expense receipt keeps its payee's name in supplierName, so code that reads the field has
    // to look at invoiceType to know whom it names. payeeId holds the link and supplierId stays
    // unset.
    EXPECT_EQ(receipt.supplierName, "Power Co");
    EXPECT_EQ(receipt.payeeId, "p1");
    EXPECT_FALSE(receipt.supplierId || receipt.supplierOrderId);
    EXPECT_NE(receipt.id, invoice.id);

    const Invoice dated = invoice.copyWith({.dueDate = kMarch2, .pdfStoragePath = "p", .paidAt = kMarch3});
    EXPECT_EQ(dated.dueDate, kMarch2);
    // A clear flag wins over a value given for the same field.
    const Invoice cleared = dated.copyWith(
        {.dueDate = kMarch3, .pdfStoragePath = "q", .paidAt = kMarch1, .clearDueDate = true, .clearPaidAt = true, .clearPdf = true});
    EXPECT_FALSE(cleared.dueDate || cleared.pdfStoragePath || cleared.paidAt);
    // A copy is another state of the same invoice, so the id and creation time carry over instead
    // of being made anew.
    EXPECT_EQ(cleared.id, invoice.id);
    EXPECT_EQ(cleared.createdAt, invoice.createdAt);
    EXPECT_EQ(cleared.supplierOrderId, "o1");
    // A field left unset in the changes keeps its old value. Passing nullopt therefore cannot
    // empty a field, which is why the clear flags are needed.
    EXPECT_EQ(invoice.copyWith({}), invoice);
}

TEST(InvoiceRecord, OnlyAnUnpaidInvoicePastItsDueMomentIsOverdue)
{
    const QDateTime today(QDate(2025, 3, 5), QTime(0, 0));
    const struct {
        const char* name;
        InvoiceStatus status;
        // The due date is an exact moment and not a whole day, and now has to be later than it:
        // one second past midnight is overdue, midnight itself is not.
        std::optional<QDateTime> due;
        QDateTime now;
        // Outstanding and stored-overdue invoices can be overdue; partially paid and paid ones are
        // not, even three days late. Without a due date the answer is false, even 300 days on.
        bool overdue;
    } cases[] = {
        {"due at midnight, just after", InvoiceStatus::outstanding, today, today.addSecs(1), true},
        {"due at midnight, late that day", InvoiceStatus::outstanding, today, today.addSecs(86399), true},
        {"due at midnight, at midnight", InvoiceStatus::outstanding, today, today, false},
        {"due tomorrow", InvoiceStatus::outstanding, today.addDays(1), today.addSecs(3600), false},
        {"stored as overdue", InvoiceStatus::overdue, today, today.addDays(3), true},
        {"part paid past due", InvoiceStatus::partiallyPaid, today, today.addDays(3), false},
        {"paid past due", InvoiceStatus::paid, today, today.addDays(3), false},
        {"no due date", InvoiceStatus::outstanding, std::nullopt, today.addDays(300), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice invoice = Invoice::create({.invoiceDate = today.addDays(-30), .supplierName = "Acme", .amount = 1.0});
        // For the row without a due date this passes nullopt, which leaves the field as create
        // left it, unset.
        invoice = invoice.copyWith({.dueDate = c.due, .status = c.status});
        EXPECT_EQ(invoice.isOverdue(c.now), c.overdue);
    }
}

TEST(InvoicePaymentRecord, StoredFormAndEdits)
{
    InvoicePayment payment = InvoicePayment::create(
        {.amount = 40.0, .paymentDate = kMarch2, .bankTransactionId = "b1", .method = PaymentMethod::cheque, .reference = "R1"});
    EXPECT_EQ(InvoicePayment::fromMap(payment.toMap()), payment);
    EXPECT_EQ(payment.toMap().value("method"), "cheque");
    // An unset optional leaves no key behind, so a missing key is how the stored form says that
    // there is no value.
    EXPECT_FALSE(payment.toMap().contains("ccTransactionId"));

    QVariantMap other = payment.toMap();
    other.insert("method", "paypal");
    // An unknown method name reads as other, while a missing key, tried next, reads as no method
    // at all.
    EXPECT_EQ(InvoicePayment::fromMap(other).method, PaymentMethod::other);
    other.remove("method");
    EXPECT_EQ(InvoicePayment::fromMap(other).method, std::nullopt);
    for (const char* required : {"id", "amount", "paymentDate"}) {
        // Copied afresh on each pass, so that one key is missing at a time and each is shown to be
        // required by itself.
        QVariantMap missing = payment.toMap();
        missing.remove(required);
        EXPECT_THROW(InvoicePayment::fromMap(missing), Error) << required;
    }

    // The amount is replaced and the reference emptied. The id and bankTransactionId must stay, or
    // an edit would cut the payment off from its bank transaction.
    const InvoicePayment edited = payment.copyWith({.amount = 45.0, .clearReference = true});
    EXPECT_EQ(edited.amount, 45.0);
    EXPECT_EQ(edited.paymentDate, kMarch2);
    EXPECT_EQ(edited.method, PaymentMethod::cheque);
    EXPECT_FALSE(edited.reference);
    EXPECT_EQ(edited.id, payment.id);
    EXPECT_EQ(edited.bankTransactionId, "b1");
}

TEST(LedgerRecords, InvoiceLinksAndPayeesAreKept)
{
    // The values are given by position, so a change in the order of the struct's members changes
    // what this line sets.
    BankLedgerEntry bank{"l1", kMarch1, "Card Payment", -12.5, "FIT1", "s1", BankCategory::supplierPayment};
    bank.importedAt = kMarch1;
    bank.matchedInvoiceId = "i1";
    bank.suggestedSupplierId = "u1";
    bank.suggestedPayeeId = "p1";
    EXPECT_EQ(BankLedgerEntry::fromMap(bank.toMap()), bank);

    CreditCardLedgerEntry card;
    card.id = "c1";
    card.cardId = "k1";
    card.date = kMarch2;
    card.description = "TESCO";
    card.merchantName = "Tesco";
    card.categoryId = BankCategory::shopSupplies;
    card.amount = 12.5;
    card.reference = "REF";
    card.matchedInvoiceId = "i2";
    EXPECT_EQ(CreditCardLedgerEntry::fromMap(card.toMap()), card);
    // This map has no other key, so a card entry reads without an id or date, where an invoice
    // would throw. An unknown category becomes uncategorised here, but other in invoices and
    // payees.
    EXPECT_EQ(CreditCardLedgerEntry::fromMap({{"categoryId", "retired"}}).categoryId, BankCategory::uncategorised);

    const ExpensePayee payee = ExpensePayee::fromMap({{"id", "p1"}, {"name", "Power Co"}, {"defaultCategory", "retired"}});
    EXPECT_EQ(payee.defaultCategory, BankCategory::other);
    // A payee stored without the active key counts as active; a stored false turns it off.
    EXPECT_TRUE(payee.active);
    EXPECT_FALSE(ExpensePayee::fromMap({{"id", "p1"}, {"name", "Power Co"}, {"active", false}}).active);
    EXPECT_THROW(ExpensePayee::fromMap({{"id", "p1"}}), Error);
}

TEST(BankAccountSettings, TheAccountIsFollowedFromItsDateOrTheFinancialYear)
{
    BankAccountConfig april;
    // With no date set and the default start month, the year begins on 1 April. 10 March 2025
    // comes before that year's 1 April, so the period goes back to 1 April 2024, while 10 April
    // 2025 falls in the year begun nine days earlier.
    EXPECT_EQ(april.effectiveAccountFromDate(QDate(2025, 3, 10)), QDate(2024, 4, 1).startOfDay());
    EXPECT_EQ(april.effectiveAccountFromDate(QDate(2025, 4, 10)), QDate(2025, 4, 1).startOfDay());
    BankAccountConfig january;
    january.fiscalYearStartMonth = 1;
    // The first day of a year already belongs to it, so 1 January gives itself and not the January
    // before.
    EXPECT_EQ(january.effectiveAccountFromDate(QDate(2025, 1, 1)), QDate(2025, 1, 1).startOfDay());
    BankAccountConfig dated;
    dated.accountFromDate = kMarch3;
    // A set date wins over the financial year and comes back with its 09:30, not moved to the
    // start of the day.
    EXPECT_EQ(dated.effectiveAccountFromDate(QDate(2025, 6, 1)), kMarch3);
}

} // namespace
