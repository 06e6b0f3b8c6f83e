/*
 * Feeds small supplier lists to the CSV parser and checks the suppliers that come out. Most rows
 * are glued to a shared header and parsed as text; the last test goes through the byte-level entry
 * point, which also decodes and limits size. Known suppliers are passed as the second argument,
 * and the result sorts its entries into new, changed and unchanged ones, with a count of skipped
 * rows. Cells are found by position, counted from 0, so the commas in a test row decide which
 * field it fills.
 */
#include "utils/suppliers/supplier_csv_import.h"

#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Eleven columns, numbered 0 to 10 from Name to Website. It ends in a newline, so a data row can
// be appended directly.
const QString kHeader = QStringLiteral("Name,Type,Region,BA,BA email,BA phone,Orders,Min order,Brands,Notes,Website\n");

// A stored supplier with a contact, a brand and an alias, so that a merge losing any of them shows
// up.
Supplier acme()
{
    Supplier s = Supplier::create(QStringLiteral("ACME WINES"));
    // SupplierContact takes name, phone, e-mail, while the CSV columns run name, e-mail, phone.
    s.baContact = SupplierContact{QStringLiteral("Ann"), QStringLiteral("0100"), QStringLiteral("ann@acme.test")};
    s.brands = {QStringLiteral("Acme Red")};
    s.csvNameAliases = {QStringLiteral("Acme Ltd")};
    return s;
}

// The one supplier a data row makes.
Supplier single(const QString& row)
{
    const SupplierCsvImportResult result = parseSupplierCsv(kHeader + row, {});
    // This is EXPECT because ASSERT returns without a value and cannot be used in a function that
    // returns one. If the list is empty, value(0) gives a default entry instead of reading past
    // the end.
    EXPECT_EQ(result.suppliers.size(), 1);
    return result.suppliers.value(0).supplier;
}

} // namespace

TEST(SupplierCsvImportTest, MinimumOrderTermsGiveQuantityCasePolicyAndLeadTime)
{
    struct Case {
        const char* terms;
        std::optional<int> moq;
        std::optional<CasePolicy> policy;
        std::optional<int> lead;
    };
    // A bare "10 cases" counts as a minimum but "10 cases please" does not: without a word such as
    // "min" the number and unit must be the whole text. Where split and full cases are both
    // mentioned, full cases win. "one full case" sets a policy and no quantity.
    const Case cases[] = {
        {"2 cases minimum", 2, std::nullopt, std::nullopt},
        {"Minimum of 3 cases", 3, std::nullopt, std::nullopt},
        {"5 case min", 5, std::nullopt, std::nullopt},
        {"10 cases", 10, std::nullopt, std::nullopt},
        {"2 physical cases min", 2, std::nullopt, std::nullopt},
        {"10 cases please", std::nullopt, std::nullopt, std::nullopt},
        {"3 day lead time", std::nullopt, std::nullopt, 3},
        {"split case ok", std::nullopt, CasePolicy::splitCase, std::nullopt},
        {"split case, but full cases only on gin", std::nullopt, CasePolicy::fullCasesOnly, std::nullopt},
        {"one full case", std::nullopt, CasePolicy::fullCasesOnly, std::nullopt},
        {"mixed bottle orders", std::nullopt, CasePolicy::both, std::nullopt},
        {"Split majority", std::nullopt, CasePolicy::both, std::nullopt},
    };
    for (const Case& c : cases) {
        // Seven commas put the terms in column 7, Min order. The quotes keep a comma inside the
        // terms from starting column 8.
        const Supplier s = single(QStringLiteral("Beta,,,,,,,\"%1\"").arg(QString::fromUtf8(c.terms)));
        EXPECT_EQ(s.moq, c.moq) << c.terms;
        EXPECT_EQ(s.casePolicy, c.policy) << c.terms;
        EXPECT_EQ(s.leadTimeDays, c.lead) << c.terms;
        // Whatever was recognised, the terms are also kept word for word as notes, so text that
        // gives no quantity or policy is not lost.
        EXPECT_EQ(s.orderProcessNotes, QString::fromUtf8(c.terms)) << c.terms;
    }
}

TEST(SupplierCsvImportTest, ARowsColumnsMakeTheSupplier)
{
    struct Case {
        const char* row;
        std::optional<SupplierContact> ba;
        std::optional<QString> ordersEmail;
        std::optional<QString> website;
        QStringList brands;
        std::optional<QString> notes;
    };
    const SupplierContact ann{QStringLiteral("Ann"), std::nullopt, QStringLiteral("a@x.test")};
    const Case cases[] = {
        // Only the text before the first comma of the BA's name and e-mail.
        {R"(S,,,"Ann, Bob","a@x.test, b@x.test",,o@x.test)", ann, QStringLiteral("o@x.test"), std::nullopt, {}, std::nullopt},
        // Orders e-mail equal to the BA's: no orders contact.
        {"S,,,Ann,a@x.test,,a@x.test", ann, std::nullopt, std::nullopt, {}, std::nullopt},
        // A web address in column 6: the website, unless column 10 has one.
        {"S,,,,,,HTTPS://gamma.test", std::nullopt, std::nullopt, QStringLiteral("HTTPS://gamma.test"), {}, std::nullopt},
        {"S,,,,,,https://old.test,,,,https://new.test", std::nullopt, std::nullopt, QStringLiteral("https://new.test"), {},
            std::nullopt},
        {R"(S,,,,,,,,"a, ,b")", std::nullopt, std::nullopt, std::nullopt, {QStringLiteral("a"), QStringLiteral("b")},
            std::nullopt},
        {"S,,,,,,,Split case,,Call first", std::nullopt, std::nullopt, std::nullopt, {},
            QStringLiteral("Split case\n\nCall first")},
        {"S,,,,,,,,,Call first", std::nullopt, std::nullopt, std::nullopt, {}, QStringLiteral("Call first")},
    };
    for (const Case& c : cases) {
        const Supplier s = single(QString::fromUtf8(c.row));
        EXPECT_EQ(s.name, "S");
        EXPECT_EQ(s.baContact, c.ba) << c.row;
        // A missing orders contact and one without an e-mail both read as nullopt here, so this
        // line does not tell them apart.
        EXPECT_EQ(s.ordersContact ? s.ordersContact->email : std::nullopt, c.ordersEmail) << c.row;
        EXPECT_EQ(s.onlineOrderUrl, c.website) << c.row;
        EXPECT_EQ(s.brands, c.brands) << c.row;
        EXPECT_EQ(s.orderProcessNotes, c.notes) << c.row;
        // The list has no id column, so a new supplier must be given one during the import.
        EXPECT_FALSE(s.id.isEmpty());
    }
}

TEST(SupplierCsvImportTest, AKnownSupplierKeepsItsIdNameAndWhatTheRowLeavesEmpty)
{
    const Supplier stored = acme();
    // Other letter case and blanks; only a BA phone: the phone replaces the stored one,
    // the BA's name and e-mail stay.
    SupplierCsvImportResult result = parseSupplierCsv(kHeader + "  acme wines ,,,,,0200\n", {stored});
    ASSERT_EQ(result.suppliers.size(), 1);
    const ImportedSupplier& entry = result.suppliers[0];
    EXPECT_FALSE(entry.isNew);
    // The entry carries the supplier as stored beside the merged one, so the two can be compared.
    EXPECT_EQ(entry.existing, stored);
    EXPECT_EQ(entry.supplier.id, stored.id);
    EXPECT_EQ(entry.supplier.name, "ACME WINES");
    EXPECT_EQ(entry.supplier.baContact,
        (SupplierContact{QStringLiteral("Ann"), QStringLiteral("0200"), QStringLiteral("ann@acme.test")}));
    EXPECT_EQ(entry.supplier.brands, stored.brands);
    // No column holds aliases, so they can only come from the stored supplier.
    EXPECT_EQ(entry.supplier.csvNameAliases, stored.csvNameAliases);
    EXPECT_TRUE(entry.hasChanges());
    EXPECT_EQ(result.toUpdate().size(), 1);

    // Every other cell empty: nothing changes.
    result = parseSupplierCsv(kHeader + "Acme Wines\n", {stored});
    // The row's "Acme Wines" differs from the stored "ACME WINES" in letter case alone, and that
    // must not count as a change.
    EXPECT_TRUE(result.toUpdate().isEmpty());
    ASSERT_EQ(result.unchanged().size(), 1);
    EXPECT_EQ(result.unchanged()[0].supplier, stored);
}

TEST(SupplierCsvImportTest, SkippedRowsRepeatedNamesAndFilesWithoutData)
{
    // Five data rows with \n, \r\n and a lone \r as line ends. Acme is known and gets a new phone,
    // Beta appears twice in different letter case, one row has no name, and Gamma is new: one
    // update, two creations and one skip.
    const QString file = kHeader
        + "Acme Wines,,,,,0200\n"
          "Beta,,,,,,,,Beta Gin\n"
          ",,,,,,,,orphan brand\n"
          "beta,,,,,,,5 case min\r\n"
          "Gamma,,,,,,http://gamma.test\r";
    const SupplierCsvImportResult result = parseSupplierCsv(file, {acme()});
    EXPECT_EQ(result.skipped, 1);
    ASSERT_EQ(result.toCreate().size(), 2);
    EXPECT_EQ(result.toUpdate().size(), 1);
    // The two Beta rows become one supplier: the first gives the spelling and the brand, the
    // second adds the minimum of 5. The later row's empty brands cell does not clear the earlier
    // brand.
    const Supplier beta = result.toCreate()[0].supplier;
    EXPECT_EQ(beta.name, "Beta");
    EXPECT_EQ(beta.moq, 5);
    EXPECT_EQ(beta.brands, QStringList{QStringLiteral("Beta Gin")});
    // The closing \r is taken as a line end and does not stick to the address.
    EXPECT_EQ(result.toCreate()[1].supplier.onlineOrderUrl, "http://gamma.test");

    EXPECT_TRUE(parseSupplierCsv(kHeader, {}).suppliers.isEmpty());
    EXPECT_EQ(parseSupplierCsv(QString(), {}).skipped, 0);
    // An empty name and a name of one blank both make a row unusable, even though another cell is
    // filled.
    const SupplierCsvImportResult blanks = parseSupplierCsv(kHeader + ",x\n ,y\n", {});
    EXPECT_TRUE(blanks.suppliers.isEmpty());
    EXPECT_EQ(blanks.skipped, 2);
}

TEST(SupplierCsvImportTest, FilesAreReadAsUtf8ElseLatin1AndTooLargeOnesAreRefused)
{
    // In Latin-1 the accented letter is the single byte E9, which followed by a space is not valid
    // UTF-8, so the reader has to fall back. In UTF-8 it is C3 A9, which read as Latin-1 would
    // give two wrong letters.
    const QByteArray latin1 = (kHeader + QStringLiteral("Caf\u00e9 Vins\n")).toLatin1();
    EXPECT_EQ(parseSupplierCsvFile(latin1, {}).suppliers.value(0).supplier.name, QStringLiteral("Caf\u00e9 Vins"));
    const QByteArray utf8 = (kHeader + QStringLiteral("Caf\u00e9 Vins\n")).toUtf8();
    EXPECT_EQ(parseSupplierCsvFile(utf8, {}).suppliers.value(0).supplier.name, QStringLiteral("Caf\u00e9 Vins"));
    // One byte over the limit is enough to be refused, and the refusal is an exception, not an
    // empty result.
    EXPECT_THROW(parseSupplierCsvFile(QByteArray(kMaxSupplierListBytes + 1, 'a'), {}), Error);
}
