/*
 * Builds the Qt widgets with which a user says what the columns or text pieces of a price list
 * mean, and the table that shows what was parsed. The three editors start from a snapshot of the
 * current choices and keep no changes of their own: a pick in a combo box goes straight out
 * through the callback given at construction, as a single value or as a whole changed list.
 * Whoever holds the choices stores them from there. The result preview is instead refilled in
 * place, reusing its labels and cells. One shared list of field labels names the fields
 * throughout.
 */
#include "screens/suppliers/price_sheet_mapping_widgets.h"

#include "design/widgets/scroll_bar_style.h"
#include "utils/suppliers/price_sheet_sources.h"
#include "widgets/flow_layout.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

// The dash stands first in the lists that use it, so index 0 there means that nothing is chosen.
const QString kNoColumn = QStringLiteral("\u2014");

// The order here is the order of the items in each field choice. A key missing from
// priceSheetFieldLabels would be shown as the bare key.
QStringList assignableFields()
{
    using namespace priceSheetField;
    return {kName, kCode, kPrice, kBottlePrice, kRrp, kPackSize, kUnitSize, kAbv, kComments};
}

// The parent may be null: labelledControl takes such a box over when it is laid out.
QComboBox* compactChoice(const QStringList& items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// A field's choice shown by its label ("Case price"), its key held as the item's data;
// the first item is the given no-field one, held as an empty key.
QComboBox* fieldChoice(const QString& none)
{
    auto* box = new QComboBox;
    box->addItem(none, QString());
    for (const QString& key : assignableFields()) {
        QString label = key;
        for (const PriceSheetFieldLabel& field : priceSheetFieldLabels()) {
            if (field.key == key)
                label = field.label;
        }
        // The marker belongs to the column mapper's label only, so "Name *" is offered here as
        // "Name".
        label.remove(QStringLiteral(" *"));
        box->addItem(label, key);
    }
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// Puts the label above the control in a holder that becomes the control's parent, so a control
// made without a parent is owned from here on. The label is plain text because some callers pass
// text read from a price list, which Qt could otherwise take for rich text.
QWidget* labelledControl(const QString& label, QWidget* control, QWidget* parent, bool boldLabel = false)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, holder);
    text->setTextFormat(Qt::PlainText);
    if (boldLabel) {
        QFont font = text->font();
        font.setWeight(QFont::DemiBold);
        text->setFont(font);
    }
    column->addWidget(text);
    control->setParent(holder);
    column->addWidget(control);
    return holder;
}

// With only the enabled flag set, a cell can be neither selected nor edited.
QTableWidgetItem* plainCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// 12.5 gives "£12.50" and zero gives "£0.00"; only an absent value leaves the cell empty.
QString poundsOr(const std::optional<double>& value)
{
    return value ? QStringLiteral("\u00a3") + QString::number(*value, 'f', 2) : QString();
}

} // namespace

// The order here is the order of the column mapper's pickers. The list is built on the first call
// and lives until the program ends, so the returned reference may be kept.
const QList<PriceSheetFieldLabel>& priceSheetFieldLabels()
{
    using namespace priceSheetField;
    static const QList<PriceSheetFieldLabel> labels = {{kName, QStringLiteral("Name *")}, {kCode, QStringLiteral("Code")},
        {kPrice, QStringLiteral("Case price")}, {kBottlePrice, QStringLiteral("Bottle price")}, {kRrp, QStringLiteral("RRP")},
        {kPackSize, QStringLiteral("Pack size")}, {kUnitSize, QStringLiteral("Unit size")}, {kAbv, QStringLiteral("ABV %")},
        {kComments, QStringLiteral("Comments")}};
    return labels;
}

ColumnMapper::ColumnMapper(const QList<QStringList>& rows, qint64 headerRows, const Columns& columns,
    std::function<void(qint64)> onHeaderRows, std::function<void(QString, std::optional<qint64>)> onColumn, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("columnMapper"));
    // The width is asked of all the rows, not just those shown below, so a longer row further down
    // still gets its columns into the pickers.
    const qsizetype width = widestRow(rows);
    QStringList choices{kNoColumn};
    for (qsizetype i = 1; i <= width; ++i)
        choices << QStringLiteral("Col %1").arg(i);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* headerLine = new QHBoxLayout;
    headerLine->addWidget(new QLabel(QStringLiteral("Header rows to skip:"), this));
    headerRows_ = compactChoice({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, this);
    // A count above 4 is shown as 4. Setting the index in code does not emit activated, so the
    // caller's own count stays as it was.
    headerRows_->setCurrentIndex(int(std::clamp<qint64>(headerRows, 0, 4)));
    // The items run from 0 upwards, so the index is itself the number of rows to skip.
    connect(headerRows_, &QComboBox::activated, this, [onHeaderRows](int index) { onHeaderRows(index); });
    headerLine->addWidget(headerRows_);
    headerLine->addStretch(1);
    column->addLayout(headerLine);
    auto* pickers = new QWidget(this);
    auto* flow = new ui::FlowLayout(pickers);
    for (const PriceSheetFieldLabel& field : priceSheetFieldLabels()) {
        QComboBox* picker = compactChoice(choices, nullptr);
        const std::optional<qint64> current = columns.value(field.key);
        // Columns count from 0 and the dash takes item 0, so column 2 is item 3, "Col 3". With
        // five columns there are six items: column 4 still fits as item 5, while column 5 shows
        // the dash, without reporting any change.
        picker->setCurrentIndex(current && *current + 1 < picker->count() ? int(*current + 1) : 0);
        connect(picker, &QComboBox::activated, this, [onColumn, key = field.key](int index) {
            // The reverse of the shift above: item 3 reports column 2, and the dash reports no
            // column.
            onColumn(key, index == 0 ? std::nullopt : std::optional<qint64>(index - 1));
        });
        pickers_.insert(field.key, picker);
        flow->addWidget(labelledControl(field.label, picker, pickers));
    }
    column->addWidget(pickers);
    if (rows.isEmpty())
        return;
    const qsizetype shown = std::min<qsizetype>(rows.size(), 8);
    table_ = new QTableWidget(int(shown), int(width), this);
    // Dropping the dash lines the headings up with the pickers' names, the first column being "Col
    // 1".
    table_->setHorizontalHeaderLabels(choices.mid(1));
    for (qsizetype r = 0; r < shown; ++r) {
        // Rows may be shorter than the widest one; value() gives an empty string for their missing
        // cells.
        for (qsizetype c = 0; c < width; ++c)
            table_->setItem(int(r), int(c), plainCell(rows.at(r).value(c)));
    }
    table_->setFixedHeight(180);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    design::copyScrollBarPaint(*table_);
    column->addWidget(table_);
}

ColumnFieldAssignmentEditor::ColumnFieldAssignmentEditor(const QList<qint64>& boundaries, const QStringList& assignments,
    const QString& sampleLine, std::function<void(QStringList)> onAssignments, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("columnFieldAssignments"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Fewer than two boundaries leave nothing to assign, so the note stands alone and no choices
    // are made.
    if (boundaries.size() < 2) {
        note_ = new QLabel(QStringLiteral("No column boundaries detected."), this);
        note_->setStyleSheet(QStringLiteral("color: grey;"));
        column->addWidget(note_);
        return;
    }
    if (!sampleLine.isEmpty()) {
        auto* sample = new QLabel(sampleLine, this);
        sample->setTextFormat(Qt::PlainText);
        // Equal character widths keep the line's spacing as it was extracted, so its columns can
        // be told apart by eye.
        sample->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        sample->setStyleSheet(QStringLiteral("background: palette(alternate-base); padding: 6px;"));
        column->addWidget(sample);
    }
    auto* entries = new QWidget(this);
    auto* flow = new ui::FlowLayout(entries);
    const QStringList labels = columnAssignmentLabels(boundaries, sampleLine);
    for (qsizetype k = 0; k < labels.size(); ++k) {
        QComboBox* choice = fieldChoice(QStringLiteral("Skip"));
        // A column past the end of the assignments counts as skipped. findData gives -1 for a key
        // that no item holds, and the next line raises that to 0, the "Skip" item.
        const int current = choice->findData(assignments.value(k, priceSheetField::kSkip));
        choice->setCurrentIndex(std::max(current, 0));
        // The assignments are captured as they were at construction, so a pick reports that list
        // with column k changed. A second pick includes the first only if the editor has been made
        // anew from the reported list.
        connect(choice, &QComboBox::activated, this, [onAssignments, assignments, choice, k](int index) {
            const QString key = choice->itemData(index).toString();
            // The "Skip" item holds an empty key, which is turned into kSkip before it goes into
            // the list.
            onAssignments(assignColumnField(assignments, k, key.isEmpty() ? priceSheetField::kSkip : key));
        });
        QWidget* entry = labelledControl(labels.at(k), choice, entries);
        // The holder has a single label of its own, the one labelledControl made first.
        labels_ << entry->findChild<QLabel*>();
        choices_ << choice;
        flow->addWidget(entry);
    }
    column->addWidget(entries);
}

SegmentLabeller::SegmentLabeller(
    const QList<LabelledSegment>& segments, std::function<void(QList<LabelledSegment>)> onSegments, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("segmentLabeller"));
    auto* flow = new ui::FlowLayout(this);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        QComboBox* choice = fieldChoice(kNoColumn);
        choice->setPlaceholderText(QStringLiteral("label\u2026"));
        const std::optional<QString>& field = segments.at(i).field;
        // Index -1 shows the placeholder, so a segment not yet labelled looks different from one
        // where the dash was picked. A field whose key is not offered ends up there too.
        choice->setCurrentIndex(field ? choice->findData(*field) : -1);
        connect(choice, &QComboBox::activated, this, [onSegments, segments, choice, i](int index) {
            // Each report starts from the segments given at construction and changes one of them,
            // so the labeller has to be rebuilt from the reported list before the next pick can
            // add to it.
            QList<LabelledSegment> copy = segments;
            const QString key = choice->itemData(index).toString();
            // Item 0 clears the label; item 3, for example, stores the key of the case price.
            copy[i].field = index <= 0 || key.isEmpty() ? std::nullopt : std::optional(key);
            onSegments(copy);
        });
        choices_ << choice;
        flow->addWidget(labelledControl(segments.at(i).text, choice, this, true));
    }
}

// Makes the whole layout once and fills it with an empty result, which leaves the caption, the
// table and the skipped count hidden until a result with something to show comes in.
ParseResultPreview::ParseResultPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("parseResultPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* counts = new QWidget(this);
    auto* flow = new ui::FlowLayout(counts);
    const auto chip = [&](const char* colour) {
        auto* label = new QLabel(counts);
        label->setTextFormat(Qt::PlainText);
        // The colour must stay the first entry of this style: fill() finds it at the start of the
        // string to change it.
        label->setStyleSheet(QStringLiteral("color: %1; background: rgba(0,0,0,0.05); border-radius: 8px; padding: 4px 8px;"
                                            " font-weight: 600;").arg(QLatin1String(colour)));
        flow->addWidget(label);
        return label;
    };
    parsed_ = chip("#2e7d32");
    skipped_ = chip("#ef6c00");
    column->addWidget(counts);
    caption_ = new QLabel(QStringLiteral("Preview (first 10)"), this);
    caption_->setStyleSheet(QStringLiteral("color: grey;"));
    column->addWidget(caption_);
    const QStringList headings = {QStringLiteral("Name"), QStringLiteral("Code"), QStringLiteral("Case \u00a3"),
        QStringLiteral("Btl \u00a3"), QStringLiteral("RRP \u00a3"), QStringLiteral("Pack"), QStringLiteral("Size"),
        QStringLiteral("Comments")};
    table_ = new QTableWidget(0, int(headings.size()), this);
    table_->setHorizontalHeaderLabels(headings);
    table_->setFixedHeight(240);
    design::copyScrollBarPaint(*table_);
    column->addWidget(table_);
    fill({});
}

ParseResultPreview::ParseResultPreview(const PriceSheetParseResult& result, QWidget* parent) : ParseResultPreview(parent)
{
    fill(result);
}

// May be called any number of times; nothing of an earlier result remains, as the counts, the rows
// and the scroll position are all set again.
void ParseResultPreview::fill(const PriceSheetParseResult& result)
{
    // Nothing read is no success: grey, without the tick.
    const bool read = result.successCount > 0;
    // The sign is followed by one space, at which chipTexts() cuts it off.
    parsed_->setText((read ? QStringLiteral("\u2714 ") : QStringLiteral("\u2014 "))
        + QStringLiteral("%1 parsed").arg(result.successCount));
    // Only the leading colour is replaced, by an entry of the same form, so the rest of the style
    // survives and the next call finds its place again.
    parsed_->setStyleSheet(parsed_->styleSheet().replace(
        QRegularExpression(QStringLiteral("^color: [^;]+;")), read ? QStringLiteral("color: #2e7d32;") : QStringLiteral("color: grey;")));
    skipped_->setText(QStringLiteral("\u26a0 %1 skipped").arg(result.failCount));
    skipped_->setVisible(result.failCount > 0);
    const bool rows = !result.products.isEmpty();
    caption_->setVisible(rows);
    table_->setVisible(rows);
    const qsizetype shown = std::min<qsizetype>(result.products.size(), 10);
    // Shrinking deletes the cells of the dropped rows. Growing adds rows without cells, which is
    // why the loop below has to create those it does not find.
    table_->setRowCount(int(shown));
    for (qsizetype r = 0; r < shown; ++r) {
        const SupplierProduct& row = result.products.at(r);
        const QStringList cells = {row.supplierName, row.supplierCode.value_or(QString()), poundsOr(row.price),
            poundsOr(row.bottlePrice), poundsOr(row.rrp), row.packSize ? QString::number(*row.packSize) : QString(),
            row.unitSize.value_or(QString()), row.comments.value_or(QString())};
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (QTableWidgetItem* cell = table_->item(int(r), int(c)))
                cell->setText(cells.at(c));
            else
                table_->setItem(int(r), int(c), plainCell(cells.at(c)));
        }
    }
    // As a table made anew: no cell current, at its start, every column at its first width.
    table_->setCurrentCell(-1, -1);
    table_->scrollToTop();
    table_->horizontalScrollBar()->setValue(0);
    for (int c = 0; c < table_->columnCount(); ++c)
        table_->setColumnWidth(c, table_->horizontalHeader()->defaultSectionSize());
}

// Gives the texts without their leading sign, so "✔ 12 parsed" becomes "12 parsed". isHidden()
// looks at the chip itself, so hiding a widget around it does not drop it from the list.
QStringList ParseResultPreview::chipTexts() const
{
    QStringList texts;
    for (const QLabel* chip : {parsed_, skipped_}) {
        if (!chip->isHidden())
            texts << chip->text().mid(chip->text().indexOf(QLatin1Char(' ')) + 1);
    }
    return texts;
}

// Null while the last result had no products, so callers must check before using it.
QTableWidget* ParseResultPreview::table() const { return table_->isHidden() ? nullptr : table_; }

} // namespace ravelin::suppliers
