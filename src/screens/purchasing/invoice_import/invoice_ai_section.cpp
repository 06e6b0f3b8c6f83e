/*
 * Drives and displays the AI reading of a PDF invoice. The session holds the state: the Extract
 * button starts its extraction, the hint field writes to it, and its changed signal leads to
 * refresh, which derives texts and visibility from that state. refresh calls rebuildPreview only
 * when the extraction, the import lines or the parsing flag differ from the copies kept at the
 * last build. The preview sets each line read beside the import line of the same index, with
 * buttons to link, remap or unlink it. The session is held by reference and must outlive the
 * section.
 */
#include "screens/purchasing/invoice_import/invoice_ai_section.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/purchasing/invoice_import_session.h"
#include "screens/purchasing/invoice_import/invoice_link_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/transient_message.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

namespace {

const QString kAiTip = QStringLiteral(
    "Add or review the extraction hint below, then Extract. Tip: tell the AI if prices are per case and the case size "
    "\u2014 e.g. \"Prices are per case; the size column shows the pack.\".");
const QString kAiFailed = QStringLiteral(
    "Could not extract invoice data (tried both text and image). Add an extraction hint below and click Re-extract.");
const QColor kAiOrange(0xE6, 0x51, 0x00);

// Two decimals and no thousands separator, whatever the system's locale: 1234.5 gives £1234.50.
QString aiMoney(double value) { return QStringLiteral("\u00a3") + QString::number(value, 'f', 2); }

// The C locale keeps month names in English on any machine; the day has no leading zero, so the
// fifth of March starts "5 Mar".
QString aiDate(const QDate& date) { return QLocale::c().toString(date, QStringLiteral("d MMM yyyy")); }

// Each variant's label: the product title, with " — " and the variant's title for a
// product of several variants.
QHash<QString, QString> variantLabels(const Catalogue& products)
{
    // Keyed by variant id, so a line's match is looked up without searching the products again. A
    // product "Gin" with the variants "70cl" and "1L" gives "Gin — 70cl" and "Gin — 1L"; with one
    // variant it gives just "Gin".
    QHash<QString, QString> labels;
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            labels.insert(variant.id,
                product->variants.size() < 2 ? product->title : product->title + QStringLiteral(" \u2014 ") + variant.title);
        }
    }
    return labels;
}

// Decides whether a line's quantity and price count cases or single items. The unit of issue wins
// when it starts with "case" or "single" in any letter case, so "Cases" is by case and "Single" is
// by item even with a pack of 6. With any other unit, or none, a pack above 1 means by case, and a
// missing pack counts as 1.
bool extractLineByCase(const InvoiceExtractLine& line)
{
    if (line.unitOfIssue) {
        const QString unit = line.unitOfIssue->toLower();
        if (unit.startsWith(QLatin1String("case")))
            return true;
        if (unit.startsWith(QLatin1String("single")))
            return false;
    }
    return line.packSize.value_or(1) > 1;
}

// The item has no owner until the caller puts it in the table with setItem, which takes it over.
QTableWidgetItem* aiCell(const QString& text, bool number = false)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// The parent may not be null: its palette colours the icon, and it owns the button, which
// therefore goes when the table cell holding it is deleted.
QToolButton* aiAction(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText), 18));
    button->setToolTip(tip);
    return button;
}

} // namespace

InvoiceAiSection::InvoiceAiSection(InvoiceImportSession& session, QWidget* parent) : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("invoiceAiSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* statusRow = new QHBoxLayout;
    busy_ = new ui::ProgressRing(16, palette().color(QPalette::Highlight), this);
    statusRow->addWidget(busy_);
    tick_ = new QLabel(this);
    tick_->setPixmap(ui::materialIcon(QStringLiteral("check_circle"), palette().color(QPalette::Highlight), 18).pixmap(18));
    statusRow->addWidget(tick_);
    status_ = ui::plainLabel(QString(), this);
    status_->setWordWrap(true);
    statusRow->addWidget(status_, 1);
    column->addLayout(statusRow);

    failure_ = new QWidget(this);
    failure_->setStyleSheet(QStringLiteral("background: #FFF3E0;"));
    auto* failure = new QVBoxLayout(failure_);
    failureText_ = ui::plainLabel(kAiFailed, failure_);
    failureText_->setWordWrap(true);
    failure->addWidget(failureText_);
    diagnostic_ = ui::plainLabel(QString(), failure_);
    diagnostic_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    diagnostic_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    diagnostic_->setWordWrap(true);
    diagnostic_->setStyleSheet(QStringLiteral("color: grey;"));
    failure->addWidget(diagnostic_);
    column->addWidget(failure_);

    preview_ = new QWidget(this);
    auto* preview = new QVBoxLayout(preview_);
    chips_ = new QWidget(preview_);
    // Created with chips_ as its parent, the layout is reached later through chips_->layout(), so
    // no member keeps it.
    new ui::FlowLayout(chips_, 8);
    preview->addWidget(chips_);
    table_ = new QTableWidget(preview_);
    table_->setObjectName(QStringLiteral("extractionPreview"));
    table_->setColumnCount(9);
    // rebuildPreview fills the columns by fixed index, 0 to 8, so the order of these titles and
    // the column count above have to change together with it.
    table_->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Product"), QStringLiteral("Cases"),
        QStringLiteral("Case \u00a3"), QStringLiteral("Items"), QStringLiteral("Item \u00a3"), QStringLiteral("Pack"),
        QStringLiteral("Unit"), QStringLiteral("Matched To")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setMinimumHeight(240);
    preview->addWidget(table_);
    column->addWidget(preview_);

    hint_ = new QLineEdit(session_.state().hint, this);
    hint_->setObjectName(QStringLiteral("extractionHintField"));
    hint_->setPlaceholderText(QStringLiteral("e.g. \"Prices are per case of 6. Due date is labelled Payment Terms.\""));
    hint_->setToolTip(QStringLiteral("Extraction hint (optional) \u2014 saved for next time"));
    // textEdited fires for typing but not for setText, so when refresh writes the stored hint into
    // the field it does not come back here as a new edit. The text is captured by reference, so
    // update has to run the lambda before it returns.
    connect(hint_, &QLineEdit::textEdited, this,
        [this](const QString& text) { session_.update([&text](InvoiceImportState& s) { s.hint = text; }); });
    column->addWidget(ui::plainLabel(QStringLiteral("Extraction hint (optional) \u2014 saved for next time"), this));
    column->addWidget(hint_);
    extract_ = new QPushButton(this);
    extract_->setObjectName(QStringLiteral("extractInvoiceButton"));
    // A click handler cannot await, so the coroutine is started detached and may still be running
    // after the section is gone; extract allows for that.
    connect(extract_, &QPushButton::clicked, this,
        [this] { platform::startDetached(extract(), QStringLiteral("invoice-extraction")); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(extract_);
    buttonRow->addStretch();
    column->addLayout(buttonRow);

    connect(&session_, &InvoiceImportSession::changed, this, &InvoiceAiSection::refresh);
    // Comes last because refresh touches the widgets created above, and gives them their first
    // texts and visibility without waiting for a change signal.
    refresh();
}

// isVisibleTo asks whether the label would show if this section were shown, so the text can be
// read while the window itself is hidden. A hidden label gives an empty string, not its leftover
// text.
QString InvoiceAiSection::statusText() const { return status_->isVisibleTo(this) ? status_->text() : QString(); }

QString InvoiceAiSection::failureText() const { return failure_->isVisibleTo(this) ? failureText_->text() : QString(); }

QString InvoiceAiSection::diagnosticText() const
{
    // Both checks matter: the label keeps its own visible flag while the panel around it is
    // hidden.
    return failure_->isVisibleTo(this) && diagnostic_->isVisibleTo(this) ? diagnostic_->text() : QString();
}

QStringList InvoiceAiSection::chipTexts() const
{
    QStringList texts;
    for (const QLabel* chip : chips_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        texts.append(chip->text());
    return texts;
}

// Waits for the session's extraction, whose optional result is the reason it was refused. Results
// of the reading itself arrive through the session's state and refresh, not through this return
// value.
QCoro::Task<> InvoiceAiSection::extract()
{
    // The section can be destroyed while the reading is awaited. After the await, this may be used
    // only once the pointer is found to be still set.
    const QPointer self(this);
    QCoro::Task<std::optional<QString>> reading = session_.runLlmExtraction();
    const std::optional<QString> refused = co_await std::move(reading);
    if (self && refused)
        ui::showTransientMessage(this, *refused, ui::MessageTone::Error);
}

// Fills the chips and the table from the session's state. It dereferences the extraction
// unchecked, so it may be called only when there is one; refresh makes sure of that.
void InvoiceAiSection::rebuildPreview()
{
    const InvoiceImportState& s = session_.state();
    const InvoiceExtractResult& result = *s.extraction;
    // Old chips are deleted at once, before new ones are added, so that chipTexts never finds both
    // sets.
    qDeleteAll(chips_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
    auto addChip = [this](const QString& label, const QString& value, bool bold = false) {
        auto* chip = new QLabel(chips_);
        // Values come from the invoice, so they are shown as plain text; otherwise anything
        // resembling markup in them could be rendered as rich text.
        chip->setTextFormat(Qt::PlainText);
        chip->setText(label + QStringLiteral(": ") + value);
        if (bold) {
            QFont font = chip->font();
            font.setBold(true);
            chip->setFont(font);
        }
        chips_->layout()->addWidget(chip);
    };
    // A value that was not read gets no chip at all, so a missing total cannot be mistaken for
    // £0.00.
    if (result.invoiceNumber)
        addChip(QStringLiteral("Invoice"), QStringLiteral("#") + *result.invoiceNumber);
    if (result.supplierName)
        addChip(QStringLiteral("Supplier"), *result.supplierName);
    if (result.invoiceDate)
        addChip(QStringLiteral("Date"), aiDate(*result.invoiceDate));
    if (result.dueDate)
        addChip(QStringLiteral("Due"), aiDate(*result.dueDate));
    if (result.totalNet)
        addChip(QStringLiteral("Net"), aiMoney(*result.totalNet));
    if (result.totalVat)
        addChip(QStringLiteral("VAT"), aiMoney(*result.totalVat));
    if (result.totalGross)
        addChip(QStringLiteral("Gross"), aiMoney(*result.totalGross), true);

    const QHash<QString, QString> labels = variantLabels(session_.linkableProducts());
    const QString dash = QStringLiteral("\u2014");
    // Drops the cells of the last build but keeps the column titles.
    table_->clearContents();
    table_->setRowCount(int(result.lines.size()));
    for (int i = 0; i < result.lines.size(); ++i) {
        const InvoiceExtractLine& line = result.lines.at(i);
        // One quantity and one price fill either the case columns or the item columns, with dashes
        // in the other pair. For 3 at 60.00 by case, Cases shows 3 and Case £ shows £60.00; by
        // item, the same figures go under Items and Item £.
        const bool byCase = extractLineByCase(line);
        const QString qty = QString::number(line.qty);
        table_->setItem(i, 0, aiCell(line.code.value_or(dash)));
        auto* name = aiCell(line.name);
        name->setToolTip(line.name);
        table_->setItem(i, 1, name);
        table_->setItem(i, 2, aiCell(byCase ? qty : dash, true));
        table_->setItem(i, 3, aiCell(byCase ? aiMoney(line.casePrice) : dash, true));
        table_->setItem(i, 4, aiCell(byCase ? dash : qty, true));
        table_->setItem(i, 5, aiCell(byCase ? dash : aiMoney(line.casePrice), true));
        table_->setItem(i, 6, aiCell(line.packSize ? QString::number(*line.packSize) : dash));
        table_->setItem(i, 7, aiCell(line.unitSize.value_or(dash)));
        // Import lines are paired with extracted lines by index alone. While parsing runs, or when
        // there are fewer import lines, the last column stays empty, as there is nothing to pair
        // with yet.
        if (s.parsing || i >= s.lines.size())
            continue;
        const InvoiceLine& wizardLine = s.lines.at(i);
        auto* cell = new QWidget(table_);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(4, 0, 4, 0);
        // The handler keeps its own copy of the line, since the session's list may change before
        // the click. A change to the lines leads to a new build, with new indexes and copies.
        auto openLink = [this, i, wizardLine] { showLinkDialog(session_, i, wizardLine, this); };
        if (isLinkedLine(wizardLine)) {
            // Relies on isLinkedLine being true only when both the match and its variant id are
            // set. A linked variant that is not among the linkable products shows as "?".
            const QString label = labels.value(*wizardLine.catalogueMatch->shopifyVariantId, QStringLiteral("?"));
            auto* tick = new QLabel(cell);
            tick->setPixmap(ui::materialIcon(QStringLiteral("check_circle"), palette().color(QPalette::Highlight), 16).pixmap(16));
            row->addWidget(tick);
            auto* matched = ui::plainLabel(label, cell);
            matched->setToolTip(label);
            row->addWidget(matched, 1);
            QToolButton* remap = aiAction(QStringLiteral("edit"), QStringLiteral("Remap to a different Shopify product"), cell);
            connect(remap, &QToolButton::clicked, this, openLink);
            row->addWidget(remap);
            QToolButton* unlink = aiAction(QStringLiteral("link_off"), QStringLiteral("Remove this match"), cell);
            connect(unlink, &QToolButton::clicked, this, [this, i, wizardLine] {
                platform::startDetached(askToClearMatch(session_, i, wizardLine, this), QStringLiteral("invoice-unlink"));
            });
            row->addWidget(unlink);
        } else {
            // An unlinked line with a catalogue match is known to the supplier but tied to no shop
            // product, hence amber; without any match it is grey.
            const bool notStocked = wizardLine.catalogueMatch.has_value();
            auto* text = ui::plainLabel(notStocked ? QStringLiteral("\u26a0 Not stocked") : QStringLiteral("? Not found"), cell);
            text->setStyleSheet(notStocked ? QStringLiteral("color: #E65100;") : QStringLiteral("color: grey;"));
            row->addWidget(text, 1);
            QToolButton* link = aiAction(QStringLiteral("link"),
                notStocked ? QStringLiteral("Link to a Shopify product") : QStringLiteral("Search & link to a Shopify product"),
                cell);
            connect(link, &QToolButton::clicked, this, openLink);
            row->addWidget(link);
        }
        table_->setCellWidget(i, 8, cell);
    }
    table_->resizeColumnsToContents();
    // A long name would push the other columns out of view, so its column stops at 300 pixels; the
    // cell's tooltip has the full name.
    table_->setColumnWidth(1, std::min(table_->columnWidth(1), 300));
}

// Brings the widgets in line with the session's state. It runs on each change signal, so it has to
// be cheap and must not disturb a field being typed in.
void InvoiceAiSection::refresh()
{
    const InvoiceImportState& s = session_.state();
    setVisible(s.isPdf && s.fileLoaded());
    // For other file types the section is hidden, so its widgets may keep their old contents.
    if (!s.isPdf)
        return;
    busy_->setVisible(s.extracting);
    const qsizetype matched = std::count_if(s.lines.cbegin(), s.lines.cend(), isLinkedLine);
    QString status;
    // The running reading is tested first, so a re-extraction shows its progress even while lines
    // of the last one remain. With 12 lines, 9 of them linked, the count reads 9 matched, 3
    // unmatched. The tip appears only before a first extraction; one that ended without lines
    // leaves the status empty and hidden.
    if (s.extracting) {
        status = s.extractionMode == QStringLiteral("vision") ? QStringLiteral("Reading invoice from page image (AI vision)\u2026")
                                                              : QStringLiteral("Reading invoice text (AI)\u2026");
    } else if (!s.lines.isEmpty()) {
        status = QStringLiteral("%1 %2 extracted \u2014 %3 matched, %4 unmatched.")
                     .arg(s.lines.size())
                     .arg(s.lines.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                     .arg(matched)
                     .arg(s.lines.size() - matched);
    } else if (!s.extraction) {
        status = kAiTip;
    }
    tick_->setVisible(!s.extracting && !s.lines.isEmpty());
    status_->setText(status);
    status_->setVisible(!status.isEmpty());
    // An extraction flagged as failed shows the panel only while there are no import lines and no
    // new reading is running.
    const bool failed = !s.extracting && s.lines.isEmpty() && s.extraction && s.extraction->extractionFailed;
    failure_->setVisible(failed);
    diagnostic_->setText(s.extraction ? s.extraction->diagnostic.value_or(QString()) : QString());
    diagnostic_->setVisible(s.extraction && s.extraction->diagnostic);
    const bool previewing = !s.extracting && s.extraction && !s.extraction->lines.isEmpty();
    preview_->setVisible(previewing);
    // The preview is built again only when what it shows changed.
    if (previewing && (s.extraction != shownExtraction_ || s.lines != shownLines_ || s.parsing != shownParsing_)) {
        // These copies are what the next refresh compares with. The parsing flag is among them
        // because the match column is filled only when parsing is over. They are kept while the
        // preview is hidden, so showing the same data again needs no new build.
        shownExtraction_ = s.extraction;
        shownLines_ = s.lines;
        shownParsing_ = s.parsing;
        rebuildPreview();
    }
    // While the field has focus the user's text stands; replacing it would move the cursor in the
    // middle of typing.
    if (hint_->text() != s.hint && !hint_->hasFocus())
        hint_->setText(s.hint);
    const bool again = s.extraction.has_value();
    extract_->setText(again ? QStringLiteral("Re-extract with hint") : QStringLiteral("Extract invoice"));
    extract_->setIcon(ui::materialIcon(again ? QStringLiteral("refresh") : QStringLiteral("auto_awesome"),
        palette().color(QPalette::ButtonText), 18));
    // Needs the PDF's page texts to be present, though they may be empty: only has_value is
    // tested.
    extract_->setEnabled(!s.extracting && s.pdfPageTexts.has_value());
}

} // namespace ravelin::purchasing
