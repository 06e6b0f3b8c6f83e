/*
 * Builds the price sheet widgets from plain values, reads back what their pickers, labels and
 * tables show, and plays the user's part on them. A pick is made by emitting a combo box's
 * activated signal, so the connected handler runs without a shown window or an event loop. The
 * widget answers through the callback given to its constructor, and the tests keep the answer in
 * local variables to compare. The preview has no callback: it is read after construction and again
 * after being refilled.
 */
#include "screens/suppliers/price_sheet_mapping_widgets.h"

#include "support/wait.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::suppliers;
using ravelin::test::processUntil;

namespace {

QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

TEST(ColumnMapperTest, OffersAColumnPerCellOfTheWidestRowAndReportsChoices)
{
    // The outer optional tells "nothing reported yet" from the inner one's "reported with no
    // column", so a callback that never ran cannot pass for a cleared choice.
    std::optional<std::pair<QString, std::optional<qint64>>> reported;
    std::optional<qint64> headerRows;
    // The widest row is the second with five cells, not the first with three, so a mapper that
    // counted the first row would offer too few columns.
    const QList<QStringList> rows = {{"a", "b", "c"}, {"1", "2", "3", "4", "5"}, {"w", "x", "y", "z"}};
    ColumnMapper mapper(rows, 1, {{priceSheetField::kName, 2}}, [&](qint64 n) { headerRows = n; },
        [&](QString key, std::optional<qint64> column) { reported = {key, column}; });
    QComboBox* name = mapper.picker(priceSheetField::kName);
    EXPECT_EQ(itemsOf(name), (QStringList{"\u2014", "Col 1", "Col 2", "Col 3", "Col 4", "Col 5"}));
    // Columns are stored from zero but named from one here: the stored 2 shows as "Col 3".
    EXPECT_EQ(name->currentText(), "Col 3");
    ASSERT_TRUE(mapper.table());
    EXPECT_EQ(mapper.table()->columnCount(), 5);
    // Row 0 has three cells, yet column 4 must hold a real item with empty text, as the call goes
    // through the item pointer.
    EXPECT_EQ(mapper.table()->item(0, 4)->text(), "") << "a shorter row shows empty cells";
    // Entry 0 is the dash, which means no column, so the key is reported with an empty optional.
    name->activated(0);
    EXPECT_EQ(reported, std::make_pair(priceSheetField::kName, std::optional<qint64>()));
    mapper.headerRows()->activated(3);
    EXPECT_EQ(headerRows, 3);

    // With no rows there is nothing to count columns from: the picker keeps just the dash and the
    // table pointer is null.
    ColumnMapper empty({}, 1, {}, [](qint64) {}, [](QString, std::optional<qint64>) {});
    EXPECT_EQ(itemsOf(empty.picker(priceSheetField::kPrice)), QStringList{"\u2014"});
    EXPECT_FALSE(empty.table());
}

TEST(ColumnFieldAssignmentEditorTest, LabelsColumnsFromZeroAndPadsAChoiceWithSkips)
{
    const QString line = QStringLiteral("CODE01      Glen Ord 12 Year      180.00");
    std::optional<QStringList> reported;
    // Three column starts but two field names, so the third column has no entry of its own.
    ColumnFieldAssignmentEditor editor({0, 12, 30}, {"code", "name"}, line, [&](QStringList next) { reported = next; });
    ASSERT_EQ(editor.labels().size(), 3);
    // Column 1 runs from position 12 up to 30 and the name ends at 28, so the blanks after it must
    // be trimmed from the quoted sample.
    EXPECT_EQ(editor.labels()[1]->text(), "Col 1: \"Glen Ord 12 Year\"");
    EXPECT_EQ(editor.choices()[2]->currentText(), "Skip") << "beyond the list: skip";
    EXPECT_EQ(itemsOf(editor.choices()[0]), (QStringList{"Skip", "Name", "Code", "Case price", "Bottle price", "RRP",
                                                 "Pack size", "Unit size", "ABV %", "Comments"}))
        << "the fields by their labels, as the column pickers name them";
    EXPECT_EQ(editor.choices()[0]->currentText(), "Code");
    // The label "Case price" is what the user sees, while the key "price" is what is reported.
    // Choosing for index 2 makes the two-entry list three long.
    editor.choices()[2]->activated(editor.choices()[2]->findText("Case price"));
    EXPECT_EQ(reported, (QStringList{"code", "name", "price"}));

    // A single start at 0 splits nothing, so a note takes the place of a choice.
    ColumnFieldAssignmentEditor single({0}, {}, line, [](QStringList) {});
    ASSERT_TRUE(single.note());
    EXPECT_EQ(single.note()->text(), "No column boundaries detected.");
}

TEST(SegmentLabellerTest, ALabelTakenOffLeavesTheSegmentUnlabelled)
{
    // The callback writes the reported list back here, so the second labeller starts from what the
    // first one assigned.
    QList<LabelledSegment> segments = {{"GO12", std::nullopt}, {"Glen Ord", std::nullopt}};
    SegmentLabeller first(segments, [&](QList<LabelledSegment> next) { segments = next; });
    first.choices()[1]->activated(first.choices()[1]->findText("Name"));
    EXPECT_EQ(segments[1].field, "name");
    SegmentLabeller second(segments, [&](QList<LabelledSegment> next) { segments = next; });
    EXPECT_EQ(second.choices()[1]->currentText(), "Name");
    second.choices()[1]->activated(0);
    // The field must be an empty optional; an empty string in it would still count as a label.
    EXPECT_FALSE(segments[1].field);
    EXPECT_EQ(segments[1].text, "Glen Ord");
}

TEST(ParseResultPreviewTest, ShowsCountsAndTheFirstRowsOnly)
{
    PriceSheetParseResult none;
    ParseResultPreview empty(none);
    // The skipped chip is left out when its count is zero, but the parsed chip stays.
    EXPECT_EQ(empty.chipTexts(), QStringList{"0 parsed"});
    for (const QLabel* label : empty.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().startsWith(u'\u2714')) << "no tick beside nothing read";
    EXPECT_FALSE(empty.table());

    PriceSheetParseResult read;
    // Twelve products against ten table rows: the chips take their numbers from the result's
    // counts, not from the rows shown.
    for (int i = 0; i < 12; ++i)
        read.products << SupplierProduct::create({.supplierId = "s", .priceListId = "p", .supplierName = QStringLiteral("Malt %1").arg(i),
            .price = 100.5, .bottlePrice = 17.0});
    read.successCount = 12;
    read.failCount = 2;
    ParseResultPreview shown(read);
    EXPECT_EQ(shown.chipTexts(), (QStringList{"12 parsed", "2 skipped"}));
    // chipTexts() leaves the tick out, so the tick has to be looked for in the label itself.
    EXPECT_EQ(shown.findChildren<QLabel*>().first()->text(), "\u2714 12 parsed");
    ASSERT_TRUE(shown.table());
    EXPECT_EQ(shown.table()->rowCount(), 10);
    EXPECT_EQ(shown.table()->item(0, 2)->text(), "\u00a3100.50");
    EXPECT_EQ(shown.table()->item(0, 3)->text(), "\u00a317.00");
    // A price that was not set shows as an empty cell, not as £0.00.
    EXPECT_EQ(shown.table()->item(0, 4)->text(), "");
}

// A preview filled again shows the new result as a preview made for it would: none of the
// last result's chips, rows, cells or place in the table is left.
TEST(ParseResultPreviewTest, FilledAgainShowsOnlyTheNewResult)
{
    // The first result has codes, bottle prices, skipped lines and more rows, which the second
    // lacks, so anything left over would show.
    PriceSheetParseResult first;
    for (int i = 0; i < 12; ++i)
        first.products << SupplierProduct::create({.supplierId = "s", .priceListId = "p", .supplierName = QStringLiteral("Malt %1").arg(i),
            .supplierCode = QStringLiteral("M%1").arg(i), .price = 100.5, .bottlePrice = 17.0});
    first.successCount = 12;
    first.failCount = 2;
    PriceSheetParseResult second;
    second.products << SupplierProduct::create({.supplierId = "s", .priceListId = "p", .supplierName = "Glen Two", .price = 99.0});
    second.successCount = 1;

    ParseResultPreview preview(first);
    preview.resize(600, 400);
    preview.show();
    // The user widens a column, clicks a cell and scrolls to the table's far end.
    QTableWidget* table = preview.table();
    table->setColumnWidth(0, 300);
    table->setCurrentCell(9, 7);
    QScrollBar* sideways = table->horizontalScrollBar();
    // The scroll range is worked out during layout. Setting the value before that would clamp it
    // to 0, and the later check for 0 would prove nothing.
    ASSERT_TRUE(processUntil([&] { return sideways->maximum() > 0; }));
    sideways->setValue(sideways->maximum());
    preview.fill(second);
    EXPECT_EQ(preview.chipTexts(), QStringList{"1 parsed"});
    ASSERT_TRUE(preview.table());
    EXPECT_EQ(preview.table()->rowCount(), 1);
    EXPECT_EQ(preview.table()->item(0, 0)->text(), "Glen Two");
    EXPECT_EQ(preview.table()->item(0, 1)->text(), "") << "no code left from the last result";
    EXPECT_EQ(preview.table()->item(0, 3)->text(), "");
    EXPECT_FALSE(preview.table()->currentIndex().isValid());
    // This pointer was taken before the refill, so the table and its scroll bar must be reused,
    // not replaced, when the new result has rows.
    EXPECT_EQ(sideways->value(), 0);
    // The width is compared with a fresh preview's rather than a fixed number, which would depend
    // on the font and style.
    EXPECT_EQ(preview.table()->columnWidth(0), ParseResultPreview(second).table()->columnWidth(0));

    preview.fill({});
    EXPECT_EQ(preview.chipTexts(), QStringList{"0 parsed"});
    EXPECT_FALSE(preview.table());
}
