#include "screens/suppliers/import_preview_dialog.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::suppliers;

namespace {

// Acme as stored: a BA contact, a website, terms and notes.
Supplier storedAcme()
{
    Supplier s = Supplier::create(QStringLiteral("Acme"));
    s.baContact = SupplierContact{QStringLiteral("Ann"), QStringLiteral("0100"), QStringLiteral("ann@acme.test")};
    s.onlineOrderUrl = QStringLiteral("https://old.acme.test");
    s.moq = 5;
    s.leadTimeDays = 2;
    s.orderProcessNotes = QStringLiteral("3 day lead");
    s.brands = {QStringLiteral("Harbour Gin")};
    return s;
}

struct Row {
    QString tag;
    QString name;
    QString detail;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) { *out << (row.tag + " " + row.name + ": " + row.detail).toStdString(); }

TEST(ImportPreviewDialog, CountsRowsAndTheImportButtonFollowTheFile)
{
    struct Case {
        const char* what;
        QString csv;
        QStringList counts;
        QStringList sections;
        QList<Row> rows;
        QString button;
    };
    const QString header = QStringLiteral("Name,Type,Region,BA,BA email,BA phone,Orders,Min order,Brands,Notes,Website\n");
    const QList<Case> cases = {
        {"every row the same as stored", header + "acme\n", {"1 unchanged"}, {}, {}, "Import 0 suppliers"},
        {"one new and one updated", header + "Beta,,,Bo\nAcme,,,Ann Lee\n", {"1 new", "1 updated"},
            {"New suppliers", "Updated suppliers"}, {{"NEW", "Beta", "Bo"}, {"UPDATE", "Acme", "contact → Ann Lee"}},
            "Import 2 suppliers"},
        {"one new supplier alone", header + "Gamma,,,,,,,5 case min,\"Gin, Rum, Vodka, Port\"\n", {"1 new"},
            {"New suppliers"}, {{"NEW", "Gamma", "Gin, Rum, Vodka · MoQ: 5"}}, "Import 1 supplier"},
        {"a BA phone without a name", header + "Acme,,,,,0200\n", {"1 updated"}, {"Updated suppliers"},
            {{"UPDATE", "Acme", "phone → 0200"}}, "Import 1 supplier"},
        {"another website still reads added", header + "Acme,,,,,,,,,,https://new.acme.test\n", {"1 updated"},
            {"Updated suppliers"}, {{"UPDATE", "Acme", "website added"}}, "Import 1 supplier"},
        {"only the lead time changes", header + "Acme,,,,,,,3 day lead\n", {"1 updated"}, {"Updated suppliers"},
            {{"UPDATE", "Acme", "lead time → 3 days"}}, "Import 1 supplier"},
        {"several changes in order", header + "Acme,,,Ann,ann@new.test,,orders@acme.test,full cases only,\"A, B\"\n",
            {"1 updated"}, {"Updated suppliers"},
            {{"UPDATE", "Acme",
                "email → ann@new.test, orders email → orders@acme.test, brands updated (2), case policy → Full cases only, "
                "notes updated"}},
            "Import 1 supplier"},
        {"only blank-named rows", header + ",x\n  ,y\n", {"2 skipped"}, {}, {}, "Import 0 suppliers"},
    };
    for (const Case& c : cases) {
        const SupplierCsvImportResult result = parseSupplierCsv(c.csv, {storedAcme()});
        ImportPreviewDialog dialog(result);
        EXPECT_EQ(dialog.countTexts(), c.counts) << c.what;
        EXPECT_EQ(dialog.sectionTexts(), c.sections) << c.what;
        QList<Row> rows;
        for (const PreviewRow* row : dialog.rows())
            rows << Row{row->tag(), row->name(), row->detail()};
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(dialog.importButton()->text(), c.button) << c.what;
        EXPECT_EQ(dialog.importButton()->isEnabled(), c.button != QLatin1String("Import 0 suppliers")) << c.what;
        EXPECT_EQ(dialog.width(), 480);
    }
}

TEST(ImportPreviewDialog, OnlyTheImportButtonAcceptsAndNamesStayPlainText)
{
    const SupplierCsvImportResult result
        = parseSupplierCsv(QStringLiteral("Name,,,BA\n<b>Beta</b>,,,<i>Bo</i>\n"), {});
    ImportPreviewDialog dialog(result);
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_EQ(dialog.rows().value(0)->name(), "<b>Beta</b>");
    dialog.show();
    dialog.importButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ImportPreviewDialog again(result);
    again.show();
    again.reject();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(changedFields(storedAcme(), storedAcme()), "no field changes detected");
}

} // namespace
