/*
 * Checks how a CSV list of invoices becomes import rows. The file is first read into a sheet,
 * which fails with a message if it is unusable; then a mapping from fields to column headers,
 * together with the reading choices, turns its lines into rows. Lines lacking a needed value are
 * skipped, while an amount that is written but cannot be read is also reported with its row
 * number. The day taken as today is fixed, so results do not depend on the clock.
 */
#include "platform/error.h"
#include "utils/payables/invoice_import_rows.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Stands for the current day wherever paid or outstanding is judged by date.
const QDate kImportToday(2025, 6, 1);

// The key is the field's name in the importer and the value is the header as it stands in the
// file.
QMap<QString, QString> importMappingOf(std::initializer_list<std::pair<QString, QString>> fields)
{
    QMap<QString, QString> mapping;
    for (const auto& [key, header] : fields)
        mapping.insert(key, header);
    return mapping;
}

// Sets today on its own copy of the choices and returns the rows alone. A case that needs the
// refusals has to call readImportRows itself.
QList<ImportRow> readRows(const QByteArray& csv, ImportReading reading)
{
    reading.today = kImportToday;
    return readImportRows(readImportSheet(csv), reading).rows;
}

TEST(InvoiceImportRows, PaidComesFromThePaidColumnThenThePaymentDateThenTheDefault)
{
    const QByteArray withPaid = "Supplier,Date,Amount,Paid\n"
                                "A,01/03/2025,10,Yes\nA,01/03/2025,10,y\nA,01/03/2025,10,P\nA,01/03/2025,10,1\n"
                                "A,01/03/2025,10,No\nA,01/03/2025,10,\n";
    const auto mapped = importMappingOf({{"supplier", "Supplier"}, {"date", "Date"}, {"amount", "Amount"}, {"paid", "Paid"}});
    QList<bool> paid;
    // The default is set to all paid on purpose: the last line's empty Paid cell must still read
    // as not paid, so a mapped column overrides the default even when blank.
    for (const ImportRow& row : readRows(withPaid, {.mapping = mapped, .paidDefault = PaidDefault::allPaid}))
        paid.append(row.paid);
    EXPECT_EQ(paid, (QList<bool>{true, true, true, true, false, false}));

    const QByteArray dated = "Supplier,Date,Amount,Paid on\nA,01/03/2025,10,05/03/2025\nA,31/05/2025,10,\nA,01/06/2025,10,\n";
    const auto byDate = importMappingOf({{"supplier", "Supplier"}, {"date", "Date"}, {"amount", "Amount"}, {"paymentDate", "Paid on"}});
    struct Case {
        PaidDefault choice;
        QList<bool> paid;
    };
    // The first line has a payment date and is paid under each choice. The other two have none: by
    // date, an invoice of 31 May lies before today and counts as paid, while one of 1 June, today
    // itself, does not.
    for (const Case& c : QList<Case>{{PaidDefault::allOutstanding, {true, false, false}}, {PaidDefault::allPaid, {true, true, true}},
             {PaidDefault::dateBased, {true, true, false}}}) {
        QList<bool> got;
        for (const ImportRow& row : readRows(dated, {.mapping = byDate, .paidDefault = c.choice}))
            got.append(row.paid);
        EXPECT_EQ(got, c.paid) << paidDefaultLabel(c.choice).toStdString();
    }
}

TEST(InvoiceImportRows, NetAmountsGetTheirVatAndAnOddVatIsFlagged)
{
    const auto withVat = importMappingOf({{"supplier", "S"}, {"date", "D"}, {"amount", "A"}, {"vatAmount", "V"}});
    const auto noVat = importMappingOf({{"supplier", "S"}, {"date", "D"}, {"amount", "A"}});
    const QByteArray csv = "S,D,A,V\nA,01/03/2025,100.00,20.00\nA,01/03/2025,\"£1,000.00\",210.00\nA,01/03/2025,100,\n";

    // Amounts are taken as net, so VAT is added: 100 + 20 = 120.00 and 1,000 + 210 = 1,210.00. The
    // second is flagged because 20 % of 1,000 is 200, but the stated VAT is still used.
    const QList<ImportRow> net = readRows(csv, {.mapping = withVat, .amountsIncludeVat = false});
    ASSERT_EQ(net.size(), 3);
    EXPECT_EQ(net[0].amountPence, 12000);
    EXPECT_FALSE(net[0].warning);
    EXPECT_EQ(net[1].amountPence, 121000);
    EXPECT_EQ(net[1].warning, QStringLiteral("Unusual VAT £210.00 — expected ~£200.00"));
    EXPECT_EQ(net[2].amountPence, 12000); // no VAT cell: 20 %

    // With no VAT column mapped, the file's V column is ignored and 20 % is added: 1,000 becomes
    // 1,200.00 and not 1,210.00.
    const QList<ImportRow> netWithoutColumn = readRows(csv, {.mapping = noVat, .amountsIncludeVat = false});
    EXPECT_EQ(netWithoutColumn[0].amountPence, 12000);
    EXPECT_EQ(netWithoutColumn[1].amountPence, 120000);

    // Here the amount already holds the VAT and stays as it is. The check takes the VAT off first:
    // 120 - 20 = 100 and 20 % of that is exactly 20, so nothing is flagged.
    const QList<ImportRow> gross = readRows("S,D,A,V\nA,01/03/2025,120.00,20.00\nA,01/03/2025,120.00,20.60\n",
        {.mapping = withVat, .amountsIncludeVat = true});
    EXPECT_EQ(gross[0].amountPence, 12000);
    EXPECT_FALSE(gross[0].warning);
    EXPECT_TRUE(gross[1].warning); // 20.60 against 20 % of 99.40 = 19.88
}

TEST(InvoiceImportRows, LinesWithoutSupplierDateOrPositiveAmountAreSkipped)
{
    const auto mapping = importMappingOf({{"supplier", "S"}, {"date", "D"}, {"amount", "A"}, {"invoiceNo", "N"},
        {"dueDate", "Due"}, {"notes", "Notes"}});
    // Each of the first five lines breaks one rule: blank supplier, unreadable date, zero,
    // negative and non-numeric amount. Only the last line is good.
    const QByteArray csv = "S,D,A,N,Due,Notes\n"
                           " ,01/03/2025,10,,,\n"
                           "A,someday,10,,,\n"
                           "A,01/03/2025,0,,,\n"
                           "A,01/03/2025,-5,,,\n"
                           "A,01/03/2025,abc,,,\n"
                           "=cmd(),2025-03-02,12.5,  INV-1 ,31 Mar 2025,\"<b>hi</b>\"\n";
    const QList<ImportRow> rows = readRows(csv, {.mapping = mapping});
    ASSERT_EQ(rows.size(), 1);
    // Cell text is kept literally, formula signs and tags included; only the spaces around it are
    // trimmed.
    EXPECT_EQ(rows[0].csvSupplierName, QStringLiteral("=cmd()"));
    EXPECT_EQ(rows[0].invoiceNumber, QStringLiteral("INV-1"));
    EXPECT_EQ(rows[0].invoiceDate, QDateTime(QDate(2025, 3, 2), QTime(0, 0)));
    EXPECT_EQ(rows[0].dueDate, QDateTime(QDate(2025, 3, 31), QTime(0, 0)));
    EXPECT_EQ(rows[0].amountPence, 1250);
    EXPECT_EQ(rows[0].notes, QStringLiteral("<b>hi</b>"));
    EXPECT_FALSE(rows[0].invoiceId.isEmpty());
    // The invoice and its payment are separate records, so each row needs two different ids.
    EXPECT_NE(rows[0].invoiceId, rows[0].paymentId);

    // A mapping short of a required field, or naming a missing header, reads nothing.
    EXPECT_TRUE(readRows(csv, {.mapping = importMappingOf({{"supplier", "S"}, {"date", "D"}})}).isEmpty());
    EXPECT_TRUE(readRows(csv, {.mapping = importMappingOf({{"supplier", "S"}, {"date", "D"}, {"amount", "Total"}})}).isEmpty());
}

TEST(InvoiceImportRows, AnAmountWithADecimalCommaIsRefusedWithItsRowNeverReadAsHundreds)
{
    const auto mapping = importMappingOf({{"supplier", "S"}, {"date", "D"}, {"amount", "A"}, {"vatAmount", "V"}});
    const QByteArray csv = "S,D,A,V\n"
                           "A,01/03/2025,\"12,50\",\n"
                           "A,01/03/2025,\"1,250.00\",\n"
                           "\n"
                           "A,01/03/2025,£1 250,\n"
                           "A,01/03/2025,12.505,\n"
                           "A,01/03/2025,120.00,\"2,50\"\n"
                           "A,01/03/2025,abc,\n"
                           "A,01/03/2025,,\n";
    // Called directly because the refusals are needed as well as the rows.
    const ImportRowsRead read = readImportRows(readImportSheet(csv), {.mapping = mapping, .today = kImportToday});
    QList<qint64> amounts;
    for (const ImportRow& row : read.rows)
        amounts.append(row.amountPence);
    // 1,250.00 and £1 250 both read as 125000 pence: a currency sign and a space between thousands
    // are accepted.
    EXPECT_EQ(amounts, (QList<qint64>{125000, 125000})) << "thousands in groups of three, blanks dropped";
    const QString comma = QStringLiteral(": a comma may only separate thousands, in groups of three before the point (1,250.00).");
    // The header is row 1, so "12,50" is row 2. The blank line is not counted, which puts £1 250
    // at row 4 and 12.505 at row 5. A bad VAT cell refuses the whole line even though its amount
    // is fine.
    EXPECT_EQ(read.refused, (QList<RefusedImportRow>{{2, "\"12,50\" is not an amount" + comma},
                                {5, "\"12.505\" is not an amount: it has more than whole pence."},
                                {6, "\"2,50\" is not an amount" + comma}, {7, "\"abc\" is not an amount."}}))
        << "rows count from the header, blank lines left out; an empty amount is no refusal";
    EXPECT_EQ(read.refused[0].text(), "Row 2: \"12,50\" is not an amount" + comma);
}

TEST(InvoiceImportRows, UnreadableFilesGiveAClearMessage)
{
    struct Case {
        QByteArray bytes;
        QString message;
    };
    // The binary case gives its length of 12 because it holds zero bytes, at which a plain C
    // string would end. The messages may be fragments, as they are looked for within the full
    // text.
    const QList<Case> cases = {
        {"", QStringLiteral("The file is empty.")},
        {"  \r\n", QStringLiteral("The file is empty.")},
        {QByteArray("PK\x03\x04\0\0binary", 12), QStringLiteral("The file is not a CSV text file.")},
        {"S,D,A\n\"Acme,01/03/2025,10\n", QStringLiteral("never closed")},
        {"S,D,A\n", QStringLiteral("no invoice lines")},
    };
    for (const Case& c : cases) {
        try {
            readImportSheet(c.bytes);
            // Reached only when nothing was thrown, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "read " << c.bytes.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

TEST(InvoiceImportRows, DatesInTheFormsListsUse)
{
    const QDate march31(2025, 3, 31);
    // The day comes before the month, a two-digit year 25 is 2025, and a time after the date is
    // dropped, so every form gives midnight of the same day.
    for (const char* text : {"31/03/2025", "31/3/2025", "31/03/25", "31-03-2025", "31.03.2025", "2025-03-31", "31 Mar 2025",
             "31/03/2025 00:00"})
        EXPECT_EQ(importDateOf(text), QDateTime(march31, QTime(0, 0))) << text;
    // A month of 13 is refused, and a date missing its day or year is not filled in.
    for (const char* text : {"", "31/13/2025", "March", "2025"})
        EXPECT_FALSE(importDateOf(text)) << text;
}

} // namespace
