#include "screens/suppliers/price_sheet_import_screen.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/scroll_bar_style.h"
#include "platform/background.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "platform/value_releaser.h"
#include "providers/config_provider.h"
#include "providers/value_releaser_provider.h"
#include "providers/suppliers/invoice_reader_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "screens/suppliers/archive_candidates_dialog.h"
#include "state/provider_container.h"
#include "utils/export_service/file_read_limits.h"
#include "utils/suppliers/price_sheet_sources.h"
#include "utils/suppliers/supplier_links.h"
#include "utils/counted.h"
#include "widgets/dialog_wait.h"
#include "widgets/help_dialog.h"
#include "widgets/literal_text.h"
#include "widgets/transient_message.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantMap>

#include <tuple>

namespace ravelin::suppliers {

namespace {

// The rows looked at for a heading that names the columns.
constexpr qsizetype kHeaderRowsLooked = 10;

// The import's fields by the labels it shows for them, as headers name them.
QList<FieldLabel> fieldHeaderLabels()
{
    QList<FieldLabel> labels;
    for (const PriceSheetFieldLabel& field : priceSheetFieldLabels())
        labels.append({field.key, field.label});
    return labels;
}

QLabel* importSectionHeader(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* importNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: grey;"));
    return label;
}

QPlainTextEdit* importInput(int lines, const QString& hint, bool monospace, QWidget* parent)
{
    auto* input = new QPlainTextEdit(parent);
    input->setPlaceholderText(hint);
    if (monospace)
        input->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    input->setFixedHeight(input->fontMetrics().lineSpacing() * lines + 12);
    return input;
}

// Puts the widget (none: nothing) in the slot in place of what it held. A slot on show
// shows the widget at once rather than on the event loop's next turn, so that the page is
// laid out with it in one pass.
void replaceInSlot(QWidget* slot, QWidget* widget)
{
    QLayout* layout = slot->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Out of the page at once (a choice of its own may be what redraws it), gone later.
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    if (widget) {
        layout->addWidget(widget);
        if (slot->isVisible())
            widget->show();
    }
}

// The widget hidden keeps its place, so that showing it while a step runs and hiding it
// after never moves what lies beneath (and has all of it painted again).
void keepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// Whether the choice offers these items, in this order.
bool holdsItems(const QComboBox* choice, const QStringList& items)
{
    if (choice->count() != items.size())
        return false;
    for (int i = 0; i < choice->count(); ++i) {
        if (choice->itemText(i) != items.at(i))
            return false;
    }
    return true;
}

// A section of the page under its header: the section and the column its contents go in.
std::pair<QWidget*, QVBoxLayout*> importSection(const QString& header, QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(importSectionHeader(header, section));
    return {section, column};
}

QWidget* importSlot(QWidget* parent)
{
    auto* slot = new QWidget(parent);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}

QList<HelpSection> priceSheetHelp()
{
    return {
        {QStringLiteral("Purpose"),
            QStringLiteral("Import a supplier price list from a file (CSV, Excel, or PDF) or by pasting text directly from a "
                           "spreadsheet or email. The app maps columns to product fields and creates or updates the supplier "
                           "catalogue in Firestore.")},
        {QStringLiteral("Paste Text"),
            QStringLiteral("Switch to the Paste Text tab and paste rows copied from Excel, Google Sheets, or any tabular "
                           "source. Tab-separated (Excel) and comma-separated formats are detected automatically. Tap \"Load "
                           "columns\" to detect the column structure, map fields, then tap Preview and Import.")},
        {QStringLiteral("Parsing Templates"),
            QStringLiteral("If you have imported from this supplier before, the previous column mapping is saved as a "
                           "template and applied automatically. Review it before confirming.")},
        {QStringLiteral("Column Mapping"),
            QStringLiteral("Drag or select which column in the file corresponds to each field: product name, supplier code, "
                           "pack size, price, RRP. At minimum, name and at least one price are required. Case price and "
                           "Bottle price are stored separately \u2014 if you map only the Bottle price, it is kept as the "
                           "bottle price (the case price is left blank), not treated as a case price.")},
        {QStringLiteral("After Import"),
            QStringLiteral("Once imported, go to the Catalogue tab on the Supplier Detail screen to map the newly imported "
                           "products to Shopify variants.")},
        {QStringLiteral("Adding vs replacing"),
            QStringLiteral("Importing NEVER deletes products. It adds new rows and updates existing ones (matched by supplier "
                           "code, then name), keeping their Shopify mapping. When you RE-import an existing price list, any "
                           "products that were on it before but aren't in the new file are offered for archiving \u2014 you "
                           "confirm which to archive (all ticked by default; untick any to keep). Archiving is a reversible "
                           "hide, not a delete: restore anytime from the Catalogue tab's \"Archived\" button. A "
                           "supplementary/partial price list imported as a NEW list simply adds its products and leaves the "
                           "rest of the catalogue untouched.")},
    };
}

// A mapping of the rows that no preview took: what it read is let go off the window once
// it is done.
QCoro::Task<> releaseWhenDone(QCoro::Task<PriceSheetParseResult> mapping, std::shared_ptr<platform::ValueReleaser> releaser)
{
    PriceSheetParseResult read = co_await std::move(mapping);
    releaser->release(std::move(read.products));
}

// A mapping the load has already done.
QCoro::Task<PriceSheetParseResult> mappingDone(PriceSheetParseResult mapped) { co_return mapped; }

void letMappingGo(QCoro::Task<PriceSheetParseResult> mapping, std::shared_ptr<platform::ValueReleaser> releaser)
{
    platform::startDetached(releaseWhenDone(std::move(mapping), std::move(releaser)), QStringLiteral("price-sheet-import"));
}

// The template's columns by field key.
ColumnMapper::Columns columnsOf(const SupplierParsingTemplate& t)
{
    using namespace priceSheetField;
    return {{kName, t.nameColumn}, {kCode, t.codeColumn}, {kPrice, t.priceColumn}, {kBottlePrice, t.bottlePriceColumn},
        {kRrp, t.rrpColumn}, {kPackSize, t.packSizeColumn}, {kUnitSize, t.unitSizeColumn}, {kAbv, t.abvColumn},
        {kComments, t.commentsColumn}};
}

} // namespace

PriceSheetImportScreen::PriceSheetImportScreen(
    state::ProviderContainer& container, Supplier supplier, std::optional<QString> priceListId, QWidget* parent)
    : QDialog(parent), container_(container), releaser_(container.read(valueReleaserProvider)), supplier_(std::move(supplier)), priceListId_(std::move(priceListId)),
      importer_(container)
{
    setObjectName(QStringLiteral("priceSheetImport"));
    setWindowTitle(QStringLiteral("Import Price Sheet \u2014 ") + supplier_.name);
    setAcceptDrops(true);
    auto* outer = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    title->setTextFormat(Qt::PlainText);
    titleRow->addWidget(title, 1);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { showHelpDialog(this, QStringLiteral("Price Sheet Import"), priceSheetHelp()); });
    titleRow->addWidget(help);
    outer->addLayout(titleRow);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // Always shown, so that a section coming or going never narrows or widens the page
    // and has it laid out and painted whole again.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    design::copyScrollBarPaint(*scroll);
    auto* page = new QWidget(scroll);
    // The page grows and shrinks as a preview comes and goes: only what that uncovers is
    // painted, not the whole page again.
    page->setAttribute(Qt::WA_StaticContents);
    auto* column = new QVBoxLayout(page);
    // The page is never made shorter than its sections need. The scroll area sizes it by
    // its height for the width, which comes out a little short once a preview is shown:
    // the column mapper would be squeezed, and laid out and painted again, each time a
    // preview came or went.
    column->setSizeConstraint(QLayout::SetMinimumSize);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    unfinishedRow_ = new QWidget(page);
    auto* unfinishedLine = new QHBoxLayout(unfinishedRow_);
    unfinished_ = new QLabel(unfinishedRow_);
    unfinished_->setWordWrap(true);
    unfinishedLine->addWidget(unfinished_, 1);
    auto* finish = new QPushButton(QStringLiteral("Finish"), unfinishedRow_);
    auto* giveUp = new QPushButton(QStringLiteral("Give up"), unfinishedRow_);
    connect(finish, &QPushButton::clicked, this, [this] { platform::startDetached(finishUnfinished(), QStringLiteral("price-sheet-import")); });
    connect(giveUp, &QPushButton::clicked, this, [this] {
        for (const OperationEntry& entry : importer_.unfinishedFor(supplier_.id))
            platform::startDetached(importer_.giveUp(entry.id, QStringLiteral("Given up on the import page")), QStringLiteral("price-sheet-import"));
        unfinishedRow_->hide();
    });
    unfinishedLine->addWidget(finish);
    unfinishedLine->addWidget(giveUp);
    column->addWidget(unfinishedRow_);

    column->addWidget(importSectionHeader(QStringLiteral("File Type"), page));
    auto* modeRow = new QHBoxLayout;
    modes_ = new QButtonGroup(this);
    const QList<std::pair<Mode, QString>> modes = {{Mode::structured, QStringLiteral("CSV / Excel")},
        {Mode::pdf, QStringLiteral("PDF")}, {Mode::pasteText, QStringLiteral("Paste Text")}};
    for (const auto& [mode, label] : modes) {
        auto* button = new QRadioButton(label, page);
        modes_->addButton(button, int(mode));
        modeRow->addWidget(button);
    }
    modeRow->addStretch(1);
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { chooseMode(Mode(id)); });
    column->addLayout(modeRow);

    QVBoxLayout* strategyColumn = nullptr;
    std::tie(strategyRow_, strategyColumn) = importSection(QStringLiteral("Extraction Strategy"), page);
    auto* strategyLine = new QHBoxLayout;
    strategies_ = new QButtonGroup(this);
    const QList<std::pair<PdfStrategy, QString>> strategies = {{PdfStrategy::columns, QStringLiteral("Columns")},
        {PdfStrategy::sample, QStringLiteral("Sample lines")}, {PdfStrategy::llm, QStringLiteral("Claude AI")}};
    for (const auto& [strategy, label] : strategies) {
        auto* button = new QRadioButton(label, strategyRow_);
        strategies_->addButton(button, int(strategy));
        strategyLine->addWidget(button);
    }
    strategyLine->addStretch(1);
    strategyColumn->addLayout(strategyLine);
    connect(strategies_, &QButtonGroup::idClicked, this, [this](int id) { chooseStrategy(PdfStrategy(id)); });
    column->addWidget(strategyRow_);

    QVBoxLayout* pasteColumn = nullptr;
    std::tie(pasteSection_, pasteColumn) = importSection(QStringLiteral("Paste Price List Text"), page);
    pasteColumn->addWidget(importNote(QStringLiteral("Paste text from a spreadsheet or price list. Tab-separated (Excel copy) "
                                                     "and comma-separated formats are both supported."), pasteSection_));
    paste_ = importInput(12, QStringLiteral("Paste your data here\u2026"), true, pasteSection_);
    pasteColumn->addWidget(paste_);
    loadColumns_ = new QPushButton(QStringLiteral("Load columns"), pasteSection_);
    connect(loadColumns_, &QPushButton::clicked, this, [this] { platform::startDetached(loadPastedText(), QStringLiteral("price-sheet-import")); });
    connect(paste_, &QPlainTextEdit::textChanged, this, [this] { redraw(); });
    pasteColumn->addWidget(loadColumns_, 0, Qt::AlignLeft);
    pastedColumns_ = new QLabel(pasteSection_);
    pastedColumns_->setStyleSheet(QStringLiteral("color: #2e7d32;"));
    pasteColumn->addWidget(pastedColumns_);
    column->addWidget(pasteSection_);

    dropZone_ = new QPushButton(page);
    dropZone_->setObjectName(QStringLiteral("dropZone"));
    dropZone_->setMinimumHeight(90);
    connect(dropZone_, &QPushButton::clicked, this, [this] { platform::startDetached(pickFile(), QStringLiteral("price-sheet-import")); });
    column->addWidget(dropZone_);

    busyLine_ = new QLabel(page);
    keepPlaceWhenHidden(busyLine_);
    column->addWidget(busyLine_);
    progressBar_ = new QProgressBar(page);
    progressBar_->setFixedHeight(8);
    progressBar_->setTextVisible(false);
    column->addWidget(progressBar_);
    progressNote_ = new QLabel(page);
    progressNote_->setWordWrap(true);
    column->addWidget(progressNote_);

    errorBanner_ = new QLabel(page);
    errorBanner_->setObjectName(QStringLiteral("errorBanner"));
    errorBanner_->setTextFormat(Qt::PlainText);
    errorBanner_->setWordWrap(true);
    errorBanner_->setStyleSheet(QStringLiteral("color: #c62828; background: #ffebee; border: 1px solid #ef9a9a; padding: 8px;"));
    column->addWidget(errorBanner_);

    sheetRow_ = new QWidget(page);
    auto* sheetLine = new QHBoxLayout(sheetRow_);
    sheetLine->setContentsMargins(0, 0, 0, 0);
    sheetLine->addWidget(new QLabel(QStringLiteral("Sheet"), sheetRow_));
    sheet_ = new QComboBox(sheetRow_);
    connect(sheet_, &QComboBox::activated, this,
        [this](int index) { platform::startDetached(chooseSheet(sheet_->itemText(index)), QStringLiteral("price-sheet-import")); });
    sheetLine->addWidget(sheet_, 1);
    column->addWidget(sheetRow_);

    QVBoxLayout* mappingColumn = nullptr;
    std::tie(mappingSection_, mappingColumn) = importSection(QStringLiteral("Column Mapping"), page);
    mapperSlot_ = importSlot(mappingSection_);
    mappingColumn->addWidget(mapperSlot_);
    column->addWidget(mappingSection_);

    QVBoxLayout* extractedColumn = nullptr;
    std::tie(extractedSection_, extractedColumn) = importSection(QStringLiteral("Extracted Text (first page)"), page);
    extracted_ = new QPlainTextEdit(extractedSection_);
    extracted_->setReadOnly(true);
    extracted_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    extracted_->setFixedHeight(180);
    extractedColumn->addWidget(extracted_);
    column->addWidget(extractedSection_);

    QVBoxLayout* assignmentColumn = nullptr;
    std::tie(assignmentSection_, assignmentColumn) = importSection(QStringLiteral("Column Field Assignments"), page);
    // The title and heading lines above the products, as a table's header rows.
    auto* pdfHeaderLine = new QHBoxLayout;
    pdfHeaderLine->addWidget(new QLabel(QStringLiteral("Header rows to skip:"), assignmentSection_));
    pdfHeaderRows_ = new QComboBox(assignmentSection_);
    pdfHeaderRows_->setObjectName(QStringLiteral("pdfHeaderRows"));
    for (int rows = 0; rows <= 4; ++rows)
        pdfHeaderRows_->addItem(QString::number(rows));
    connect(pdfHeaderRows_, &QComboBox::activated, this, [this](int rows) {
        headerRows_ = rows;
        dropResult();
        redraw();
    });
    pdfHeaderLine->addWidget(pdfHeaderRows_);
    pdfHeaderLine->addStretch(1);
    assignmentColumn->addLayout(pdfHeaderLine);
    assignmentSlot_ = importSlot(assignmentSection_);
    assignmentColumn->addWidget(assignmentSlot_);
    column->addWidget(assignmentSection_);

    QVBoxLayout* sampleColumn = nullptr;
    std::tie(sampleSection_, sampleColumn) = importSection(QStringLiteral("Sample Lines"), page);
    sampleColumn->addWidget(importNote(QStringLiteral("Paste 3\u20135 product lines from the text above, one per line. Then "
                                                      "label each field below."), sampleSection_));
    sampleLines_ = importInput(6, QStringLiteral("Paste sample lines here\u2026"), true, sampleSection_);
    sampleColumn->addWidget(sampleLines_);
    auto* split = new QPushButton(QStringLiteral("Split into segments"), sampleSection_);
    connect(split, &QPushButton::clicked, this, [this] { splitSegments(); });
    sampleColumn->addWidget(split, 0, Qt::AlignLeft);
    labellerSlot_ = importSlot(sampleSection_);
    sampleColumn->addWidget(labellerSlot_);
    generate_ = new QPushButton(QStringLiteral("Generate patterns"), sampleSection_);
    connect(generate_, &QPushButton::clicked, this, [this] { generatePatterns(); });
    sampleColumn->addWidget(generate_, 0, Qt::AlignLeft);
    column->addWidget(sampleSection_);

    QVBoxLayout* hintColumn = nullptr;
    std::tie(hintSection_, hintColumn) = importSection(QStringLiteral("Supplier Hint (optional)"), page);
    hintColumn->addWidget(importNote(QStringLiteral("A short note to help the AI interpret this supplier's format, e.g. "
                                                    "\"Prices are per case of 12. Code is in the first column.\""), hintSection_));
    hint_ = importInput(3, QString(), false, hintSection_);
    hintColumn->addWidget(hint_);
    column->addWidget(hintSection_);

    actions_ = new QWidget(page);
    keepPlaceWhenHidden(actions_);
    auto* actionLine = new QHBoxLayout(actions_);
    actionLine->setContentsMargins(0, 0, 0, 0);
    preview_ = new QPushButton(QStringLiteral("Preview"), actions_);
    preview_->setAutoDefault(false);
    connect(preview_, &QPushButton::clicked, this, [this] { platform::startDetached(preview(), QStringLiteral("price-sheet-import")); });
    import_ = new QPushButton(actions_);
    import_->setAutoDefault(false);
    connect(import_, &QPushButton::clicked, this, [this] { platform::startDetached(importPreviewed(), QStringLiteral("price-sheet-import")); });
    actionLine->addWidget(preview_);
    actionLine->addWidget(import_);
    actionLine->addStretch(1);
    column->addWidget(actions_);

    resultSlot_ = importSlot(page);
    column->addWidget(resultSlot_);
    column->addStretch(1);

    if (const QWidget* window = parent ? parent->window() : nullptr)
        resize(window->size());
    redraw();
}

PriceSheetImportScreen::~PriceSheetImportScreen() { letAheadGo(); }

QCoro::Task<bool> PriceSheetImportScreen::run(
    state::ProviderContainer& container, Supplier supplier, std::optional<QString> priceListId, QWidget* parent)
{
    QPointer<PriceSheetImportScreen> page = new PriceSheetImportScreen(container, std::move(supplier), std::move(priceListId), parent);
    platform::startDetached(page->start(), QStringLiteral("price-sheet-import"));
    co_await ui::awaitDialog(QPointer<QDialog>(page.data()));
    const bool imported = page && page->imported();
    if (page)
        page->deleteLater();
    co_return imported;
}

QCoro::Task<> PriceSheetImportScreen::start()
{
    QPointer self(this);
    if (const std::optional<SupplierParsingTemplate> saved = container_.notifier(parsingTemplatesProvider).forSupplier(supplier_.id))
        applyTemplate(*saved);
    const QList<OperationEntry> open = importer_.unfinishedFor(supplier_.id);
    if (!open.isEmpty())
        unfinished_->setText(QStringLiteral("An import of this supplier's price list did not finish: ")
            + open.last().problem.value_or(QStringLiteral("it was interrupted.")));
    unfinishedRow_->setVisible(!open.isEmpty());
    redraw();
    if (!priceListId_)
        co_return;
    for (const PriceListRef& ref : supplier_.priceLists) {
        if (ref.id != *priceListId_)
            continue;
        // The path comes from a record other devices write: only an absolute local
        // file of a price list's kind is read.
        if (const std::optional<QUrl> file = priceListFileUrl(ref.filePath)) {
            co_await loadPath(file->toLocalFile());
            if (self && !self->bytes_)
                self->error_.reset();
        }
    }
    if (self)
        self->redraw();
}

QCoro::Task<> PriceSheetImportScreen::loadPath(QString path)
{
    QPointer self(this);
    QByteArray bytes;
    try {
        auto reading = [path] { return readOutsideFile(path, kMaxReadFileBytes, kFileTooLargeMessage); };
        bytes = co_await platform::runInBackground(std::move(reading));
    } catch (const std::exception&) {
        // A stored file that cannot be read loads nothing and says nothing.
        co_return;
    }
    if (self)
        co_await self->loadFile(QFileInfo(path).fileName(), std::move(bytes));
}

void PriceSheetImportScreen::applyTemplate(const SupplierParsingTemplate& t)
{
    if (t.mode == TemplateMode::csv || t.mode == TemplateMode::excel) {
        mode_ = Mode::structured;
        headerRows_ = t.headerRows;
        columns_ = columnsOf(t);
        return;
    }
    mode_ = Mode::pdf;
    strategy_ = t.mode == TemplateMode::pdfSample ? PdfStrategy::sample
        : t.mode == TemplateMode::pdfLlm          ? PdfStrategy::llm
                                                  : PdfStrategy::columns;
    hint_->setPlainText(t.llmHint.value_or(QString()));
    rowPattern_ = t.generatedRowPattern;
    fieldPatterns_ = t.generatedFieldPatterns;
    boundaries_ = t.columnBoundaries;
    assignments_ = t.columnFields;
}

SupplierParsingTemplate PriceSheetImportScreen::buildTemplate() const
{
    using namespace priceSheetField;
    SupplierParsingTemplate t;
    t.supplierId = supplier_.id;
    t.mode = !isPdf_ ? TemplateMode::csv
        : strategy_ == PdfStrategy::columns ? TemplateMode::pdfColumns
        : strategy_ == PdfStrategy::sample  ? TemplateMode::pdfSample
                                            : TemplateMode::pdfLlm;
    t.nameColumn = columns_.value(kName);
    t.codeColumn = columns_.value(kCode);
    t.priceColumn = columns_.value(kPrice);
    t.bottlePriceColumn = columns_.value(kBottlePrice);
    t.rrpColumn = columns_.value(kRrp);
    t.commentsColumn = columns_.value(kComments);
    t.packSizeColumn = columns_.value(kPackSize);
    t.unitSizeColumn = columns_.value(kUnitSize);
    t.abvColumn = columns_.value(kAbv);
    t.headerRows = headerRows_;
    t.columnBoundaries = boundaries_;
    t.columnFields = assignments_;
    t.generatedRowPattern = rowPattern_;
    t.generatedFieldPatterns = fieldPatterns_;
    const QString hint = hint_->toPlainText().trimmed();
    t.llmHint = hint.isEmpty() ? std::nullopt : std::optional(hint);
    return t;
}

QCoro::Task<> PriceSheetImportScreen::pickFile()
{
    if (busy_)
        co_return;
    QPointer self(this);
    const QString filter = mode_ == Mode::pdf ? QStringLiteral("Price lists (*.pdf)") : QStringLiteral("Price lists (*.csv *.xlsx *.xls *.pdf)");
    auto* dialog = new QFileDialog(this, QStringLiteral("Select Price List"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    QPointer<QDialog> shown(dialog);
    co_await ui::awaitDialog(shown);
    if (!shown)
        co_return;
    const QStringList files = dialog->result() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    if (self && !files.isEmpty())
        co_await self->loadPath(files.first());
}

QCoro::Task<> PriceSheetImportScreen::loadFile(QString fileName, QByteArray bytes)
{
    QPointer self(this);
    const std::shared_ptr<platform::ValueReleaser> releaser = releaser_;
    const QString extension = priceSheetExtension(fileName);
    const bool pdf = extension == QLatin1String("pdf");
    const bool csv = isCsvPriceSheet(extension);
    isPdf_ = pdf;
    // A PDF's text and, for fixed columns not yet set, their boundaries; else the whole
    // table, read once here: the preview maps its rows. The pool maps them by the layout
    // held now, a CSV file's as it reads them, a workbook's right after: taken when the
    // page holds that layout once the table is stored (see mapAhead), let go otherwise.
    struct LoadedFile {
        QStringList pages;
        std::optional<QList<qint64>> boundaries;
        PriceSheetTable table;
        std::optional<platform::BackgroundJob<PriceSheetParseResult>> mapping;
        std::optional<PriceSheetParseResult> mapped;
    };
    const SupplierParsingTemplate mappedBy = buildTemplate();
    auto reading = [bytes, pdf, csv, detect = strategy_ == PdfStrategy::columns && !boundaries_, mappedBy,
                       tempId = tempPriceListId(), supplierId = supplier_.id, replaced = takeLoaded()]() mutable {
        replaced = {};
        LoadedFile read;
        if (pdf) {
            read.pages = extractPdfText(bytes);
            if (detect)
                read.boundaries = detectColumnBoundaries(pdfLines(read.pages));
        } else {
            QThreadPool* pool = QThreadPool::globalInstance();
            if (csv) {
                PriceSheetTableMapped mapped = readCsvTableMapped(bytes, tempId, supplierId, mappedBy, pool);
                read.table = std::move(mapped.table);
                read.mapped = std::move(mapped.mapped);
            } else {
                read.table = readWorkbookTable(bytes, std::nullopt);
                auto mapping = [table = read.table, tempId, supplierId, mappedBy] {
                    return readTableColumns(table, true, tempId, supplierId, mappedBy);
                };
                read.mapping = platform::startInBackground(pool, std::move(mapping));
            }
        }
        return read;
    };
    // Started before the page shows itself busy, so that the pool reads meanwhile.
    QCoro::Task<LoadedFile> loading = platform::runInBackground(std::move(reading));
    busy_ = true;
    error_.reset();
    fileName_ = fileName;
    bytes_ = bytes;
    previewRows_.clear();
    pageTexts_.reset();
    sheetNames_.clear();
    chosenSheet_.reset();
    redraw();
    try {
        LoadedFile read = co_await std::move(loading);
        if (!self) {
            if (read.mapping)
                letMappingGo(platform::resultOf(*std::move(read.mapping)), releaser);
            if (read.mapped)
                releaser->release(*std::move(read.mapped));
            co_return;
        }
        if (pdf) {
            pageTexts_ = read.pages;
            if (read.boundaries) {
                boundaries_ = read.boundaries;
                assignments_ = QStringList(std::min<qsizetype>(read.boundaries->size(), 10), priceSheetField::kSkip);
                takePdfHeaderColumns(read.pages);
            }
        } else {
            sheetNames_ = read.table.sheets;
            chosenSheet_ = sheetNames_.isEmpty() ? std::nullopt : std::optional(sheetNames_.first());
            previewRows_ = previewRowsOf(read.table.rows);
            takeHeaderColumns(read.table.rows);
            table_ = std::move(read.table);
            if (!mode_)
                mode_ = Mode::structured;
            mapAhead(MappingAhead{mappedBy,
                read.mapped ? mappingDone(*std::move(read.mapped)) : platform::resultOf(*std::move(read.mapping))});
        }
    } catch (...) {
        if (!self)
            co_return;
        error_ = QStringLiteral("Failed to read file: ") + errorMessage(std::current_exception());
    }
    busy_ = false;
    redraw();
}

QCoro::Task<> PriceSheetImportScreen::loadPastedText()
{
    const std::optional<QString> csv = pastedTextAsCsv(paste_->toPlainText());
    if (!csv)
        co_return;
    QPointer self(this);
    busy_ = true;
    error_.reset();
    dropResult();
    redraw();
    try {
        const QByteArray bytes = csv->toUtf8();
        auto reading = [bytes] { return readCsvTable(bytes); };
        PriceSheetTable read = co_await platform::runInBackground(std::move(reading));
        if (!self)
            co_return;
        bytes_ = bytes;
        fileName_ = kPastedPriceListName;
        isPdf_ = false;
        sheetNames_.clear();
        chosenSheet_.reset();
        pageTexts_.reset();
        previewRows_ = previewRowsOf(read.rows);
        releaseTable();
        takeHeaderColumns(read.rows);
        table_ = std::move(read);
        mapAhead();
    } catch (...) {
        if (!self)
            co_return;
        error_ = QStringLiteral("Failed to parse text: ") + errorMessage(std::current_exception());
    }
    busy_ = false;
    redraw();
}

void PriceSheetImportScreen::chooseMode(Mode mode)
{
    mode_ = mode;
    dropResult();
    fileName_.reset();
    bytes_.reset();
    pageTexts_.reset();
    isPdf_ = false;
    previewRows_.clear();
    releaseTable();
    sheetNames_.clear();
    chosenSheet_.reset();
    redraw();
}

void PriceSheetImportScreen::chooseStrategy(PdfStrategy strategy)
{
    strategy_ = strategy;
    dropResult();
    redraw();
}

QCoro::Task<> PriceSheetImportScreen::chooseSheet(QString sheet)
{
    if (!bytes_ || busy_)
        co_return;
    QPointer self(this);
    busy_ = true;
    chosenSheet_ = sheet;
    dropResult();
    previewRows_.clear();
    releaseTable();
    redraw();
    try {
        auto reading = [bytes = *bytes_, sheet] { return readWorkbookTable(bytes, sheet); };
        PriceSheetTable read = co_await platform::runInBackground(std::move(reading));
        if (!self)
            co_return;
        previewRows_ = previewRowsOf(read.rows);
        takeHeaderColumns(read.rows);
        table_ = std::move(read);
        mapAhead();
    } catch (...) {
        if (!self)
            co_return;
        error_ = QStringLiteral("Failed to read file: ") + errorMessage(std::current_exception());
    }
    busy_ = false;
    redraw();
}

// Tens of thousands of rows are let go off the window, not in its turn.
void PriceSheetImportScreen::releaseTable()
{
    letAheadGo();
    if (table_)
        releaser_->release(std::move(table_->rows));
    table_.reset();
}

void PriceSheetImportScreen::dropResult()
{
    if (result_)
        releaser_->release(takeResult());
}

QList<SupplierProduct> PriceSheetImportScreen::takeResult()
{
    if (!result_)
        return {};
    QList<SupplierProduct> products = std::move(result_->products);
    result_.reset();
    ++resultVersion_;
    return products;
}

PriceSheetImportScreen::Replaced PriceSheetImportScreen::takeLoaded()
{
    letAheadGo();
    Replaced replaced{takeResult(), {}};
    if (table_)
        replaced.rows = std::move(table_->rows);
    table_.reset();
    return replaced;
}

void PriceSheetImportScreen::takeHeaderColumns(const QList<QStringList>& rows)
{
    const bool picked = std::any_of(columns_.cbegin(), columns_.cend(), [](const std::optional<qint64>& c) { return c.has_value(); });
    if (picked)
        return;
    const std::optional<HeaderColumns> named = columnsFromHeaders(rows, fieldHeaderLabels());
    if (!named)
        return;
    for (auto column = named->columns.cbegin(); column != named->columns.cend(); ++column)
        setField(column.key(), column.value());
    headerRows_ = named->headerRows;
}

// A PDF's heading line that names the import's fields, cut at the columns found, sets
// the columns' fields and the lines above the products to skip.
void PriceSheetImportScreen::takePdfHeaderColumns(const QStringList& pages)
{
    const std::optional<HeaderColumns> named
        = columnsFromHeaders(pdfColumnRows(pages, *boundaries_, kHeaderRowsLooked), fieldHeaderLabels());
    if (!named)
        return;
    for (auto column = named->columns.cbegin(); column != named->columns.cend(); ++column)
        assignments_ = assignColumnField(assignments_.value_or(QStringList()), column.value(), column.key());
    headerRows_ = named->headerRows;
}

void PriceSheetImportScreen::setField(const QString& key, std::optional<qint64> column)
{
    if (columns_.contains(key) || columnsOf({}).contains(key))
        columns_.insert(key, column);
}

void PriceSheetImportScreen::setSegments(QList<LabelledSegment> segments)
{
    segments_ = std::move(segments);
    redraw();
}

void PriceSheetImportScreen::splitSegments()
{
    segments_.clear();
    for (const QString& text : sampleSegments(sampleLines_->toPlainText()))
        segments_.append({text, std::nullopt});
    redraw();
}

void PriceSheetImportScreen::generatePatterns()
{
    QList<QVariantMap> samples;
    QList<LabelledLine> lines;
    for (const LabelledSegment& segment : segments_) {
        if (segment.field)
            samples.append({{QStringLiteral("text"), segment.text}, {QStringLiteral("field"), *segment.field}});
    }
    fieldPatterns_ = generatePatternsFromSamples(samples);
    // The row pattern is learnt from the sample lines as they stand, each with the
    // labelled pieces that lie on it, so that it finds every line shaped like them.
    for (const QString& line : sampleLines_->toPlainText().split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        LabelledLine labelled{line, {}};
        for (const QVariantMap& sample : samples) {
            if (line.contains(sample.value(QStringLiteral("text")).toString()))
                labelled.samples.append(sample);
        }
        lines.append(labelled);
    }
    const QString learnt = learnRowPattern(lines);
    rowPattern_ = learnt;
    ui::showTransientMessage(this, QStringLiteral("Patterns generated \u2014 tap Preview to test"));
    redraw();
}

QCoro::Task<PriceSheetParseResult> PriceSheetImportScreen::parsePdf(QStringList pageTexts, SupplierParsingTemplate parsingTemplate)
{
    const QString tempId = tempPriceListId();
    const QString supplierId = supplier_.id;
    if (strategy_ == PdfStrategy::columns || strategy_ == PdfStrategy::sample) {
        const bool columns = strategy_ == PdfStrategy::columns;
        auto reading = [=] {
            return columns ? parsePdfColumns(pageTexts, tempId, supplierId, parsingTemplate)
                           : parsePdfSample(pageTexts, tempId, supplierId, parsingTemplate);
        };
        co_return co_await platform::runInBackground(std::move(reading));
    }
    const auto config = container_.read(configProvider);
    const std::optional<AppCredentials>* credentials = config.valueOrNull();
    const QString key = credentials && credentials->has_value() ? (*credentials)->anthropicKey : QString();
    if (key.trimmed().isEmpty())
        co_return PriceSheetParseResult::failed(kNoAiKeyMessage);
    QPointer self(this);
    auto tell = [self](const PriceListReadProgress& report) {
        if (self && self->isVisible()) {
            self->progress_ = report;
            self->redraw();
        }
    };
    co_return co_await parsePdfLlm(container_.read(invoiceReaderTransportProvider), key, std::move(tell),
        std::move(pageTexts), tempId, parsingTemplate.llmHint, supplierId);
}

QCoro::Task<> PriceSheetImportScreen::preview()
{
    if (!bytes_ || busy_)
        co_return;
    QPointer self(this);
    const SupplierParsingTemplate parsingTemplate = buildTemplate();
    // A table's rows are mapped on the pool from here on (or since they were read, when
    // the layout is the same), while the last result is let go and the page shows itself
    // busy.
    std::optional<QCoro::Task<PriceSheetParseResult>> mapping;
    if (!isPdf_) {
        if (ahead_ && ahead_->parsingTemplate == parsingTemplate) {
            mapping.emplace(std::move(ahead_->mapping));
            ahead_.reset();
        } else {
            letAheadGo();
            mapping.emplace(mapRows(parsingTemplate, takeResult()));
        }
    }
    busy_ = true;
    error_.reset();
    dropResult();
    progress_ = {};
    redraw();
    // Made while the rows are mapped, so that the window's work after is only to fill it in.
    previewSkeleton();
    try {
        PriceSheetParseResult read;
        if (mapping) {
            read = co_await std::move(*mapping);
        } else {
            QStringList pages;
            if (pageTexts_) {
                pages = *pageTexts_;
            } else {
                auto extracting = [bytes = *bytes_] { return extractPdfText(bytes); };
                pages = co_await platform::runInBackground(std::move(extracting));
            }
            if (!self)
                co_return;
            read = co_await parsePdf(std::move(pages), parsingTemplate);
        }
        if (!self)
            co_return;
        error_ = read.error;
        result_ = std::move(read);
        ++resultVersion_;
        plan_.reset();
    } catch (...) {
        if (!self)
            co_return;
        error_ = QStringLiteral("Parsing failed: ") + errorMessage(std::current_exception());
    }
    busy_ = false;
    redraw();
}

QCoro::Task<PriceSheetParseResult> PriceSheetImportScreen::mapRows(SupplierParsingTemplate parsingTemplate, QList<SupplierProduct> replaced)
{
    const bool csv = isCsvPriceSheet(priceSheetExtension(fileName_.value_or(QString())));
    auto reading = [bytes = bytes_.value_or(QByteArray()), table = table_, csv, tempId = tempPriceListId(), supplierId = supplier_.id,
                       sheet = chosenSheet_, parsingTemplate = std::move(parsingTemplate), replaced = std::move(replaced)]() mutable {
        replaced = {};
        if (table)
            return readTableColumns(*table, !csv, tempId, supplierId, parsingTemplate);
        return csv ? parseCsvBytes(bytes, tempId, supplierId, parsingTemplate)
                   : parseExcelBytes(bytes, tempId, sheet, supplierId, parsingTemplate);
    };
    return platform::runInBackground(std::move(reading));
}

void PriceSheetImportScreen::mapAhead(std::optional<MappingAhead> started)
{
    letAheadGo();
    SupplierParsingTemplate parsingTemplate = buildTemplate();
    if (started && started->parsingTemplate == parsingTemplate) {
        ahead_ = std::move(started);
        return;
    }
    if (started)
        letMappingGo(std::move(started->mapping), releaser_);
    ahead_.emplace(MappingAhead{parsingTemplate, mapRows(parsingTemplate, {})});
}

void PriceSheetImportScreen::letAheadGo()
{
    if (ahead_)
        letMappingGo(std::move(ahead_->mapping), releaser_);
    ahead_.reset();
}

QCoro::Task<> PriceSheetImportScreen::importPreviewed()
{
    if (!result_ || result_->products.isEmpty() || busy_)
        co_return;
    QPointer self(this);
    busy_ = true;
    redraw();
    std::optional<PriceSheetImportOutcome> outcome;
    try {
        if (!plan_) {
            PriceSheetImportAsk ask{supplier_, priceListId_, *result_, fileName_.value_or(QString()),
                fileName_ == kPastedPriceListName && mode_ == Mode::pasteText, buildTemplate()};
            plan_ = importer_.plan(ask);
        }
        outcome = co_await importer_.import(*plan_);
    } catch (...) {
        if (!self)
            co_return;
        error_ = QStringLiteral("Import failed: ") + errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    busy_ = false;
    redraw();
    if (outcome)
        co_await finishImport(*std::move(outcome));
}

QCoro::Task<> PriceSheetImportScreen::finishImport(PriceSheetImportOutcome outcome)
{
    QPointer self(this);
    qsizetype archived = 0;
    if (!outcome.gone.isEmpty()) {
        const std::optional<QStringList> chosen = co_await ArchiveCandidatesDialog::choose(outcome.gone, this);
        if (!self)
            co_return;
        try {
            archived = co_await importer_.settleArchive(outcome.operationId, chosen.value_or(QStringList()));
        } catch (...) {
            if (!self)
                co_return;
            error_ = QStringLiteral("Import failed: ") + errorMessage(std::current_exception());
            redraw();
            co_return;
        }
    }
    if (!self)
        co_return;
    imported_ = true;
    plan_.reset();
    QWidget* beneath = parentWidget() ? parentWidget() : this;
    ui::showTransientMessage(beneath,
        priceSheetImportSummary(outcome.parsed, outcome.skipped, outcome.priceChanges, archived), ui::MessageTone::Success);
    accept();
}

QCoro::Task<> PriceSheetImportScreen::finishUnfinished()
{
    QPointer self(this);
    const QList<OperationEntry> open = importer_.unfinishedFor(supplier_.id);
    for (const OperationEntry& entry : open) {
        try {
            PriceSheetImportOutcome outcome = co_await importer_.resume(entry.id);
            if (!self)
                co_return;
            co_await finishImport(std::move(outcome));
            co_return;
        } catch (...) {
            if (!self)
                co_return;
            error_ = QStringLiteral("Import failed: ") + errorMessage(std::current_exception());
            redraw();
        }
    }
}

ColumnMapper* PriceSheetImportScreen::columnMapper() const { return mapperSlot_->findChild<ColumnMapper*>(); }
ColumnFieldAssignmentEditor* PriceSheetImportScreen::assignmentEditor() const
{
    return assignmentSlot_->findChild<ColumnFieldAssignmentEditor*>();
}
ParseResultPreview* PriceSheetImportScreen::resultPreview() const
{
    return resultPreview_ && !resultPreview_->isHidden() ? resultPreview_ : nullptr;
}

ParseResultPreview* PriceSheetImportScreen::previewSkeleton()
{
    if (!resultPreview_) {
        resultPreview_ = new ParseResultPreview(resultSlot_);
        // Hidden before it joins the slot, which would otherwise show it on the event
        // loop's next turn; polished now, not when it is first shown.
        resultPreview_->hide();
        resultSlot_->layout()->addWidget(resultPreview_);
        resultPreview_->ensurePolished();
    }
    return resultPreview_;
}

void PriceSheetImportScreen::redraw()
{
    const Mode shownMode = mode_.value_or(Mode::structured);
    if (QAbstractButton* button = modes_->button(int(shownMode)))
        button->setChecked(true);
    if (QAbstractButton* button = strategies_->button(int(strategy_)))
        button->setChecked(true);
    strategyRow_->setVisible(mode_ == Mode::pdf);
    pasteSection_->setVisible(mode_ == Mode::pasteText);
    loadColumns_->setEnabled(!paste_->toPlainText().isEmpty());
    const bool pasted = fileName_ == kPastedPriceListName && bytes_;
    pastedColumns_->setVisible(pasted);
    pastedColumns_->setText(QStringLiteral("\u2714 %1 columns detected").arg(widestRow(previewRows_)));
    dropZone_->setVisible(mode_ != Mode::pasteText);
    dropZone_->setEnabled(!busy_);
    dropZone_->setText(dragging_ ? QStringLiteral("Drop to load file")
            : fileName_                   ? ui::literalText(*fileName_)
                                          : QStringLiteral("Drag a file here, or tap to browse\n")
                    + (mode_ == Mode::pdf ? QStringLiteral("PDF") : QStringLiteral("CSV, XLSX, XLS or PDF")));
    const QString dropIcon = dragging_ ? QStringLiteral("file_download")
        : fileName_                    ? QStringLiteral("description")
                                       : QStringLiteral("upload_file");
    dropZone_->setIcon(ui::materialIcon(dropIcon, palette().color(QPalette::ButtonText), 24));
    dropZone_->setIconSize(QSize(24, 24));
    const bool llmRunning = busy_ && progress_.chunkCount >= 1;
    busyLine_->setVisible(busy_);
    if (llmRunning) {
        QString line = QStringLiteral("Extracting with Claude AI\u2026   %1 / %2").arg(progress_.chunksDone).arg(progress_.chunkCount);
        if (progress_.waitingSeconds)
            line += QStringLiteral("   (the AI service is busy: trying again in %1 s)").arg(*progress_.waitingSeconds);
        busyLine_->setText(line);
    } else {
        busyLine_->setText(QStringLiteral("Working\u2026"));
    }
    progressBar_->setVisible(llmRunning);
    progressBar_->setRange(0, std::max(progress_.chunkCount, 1));
    progressBar_->setValue(progress_.chunksDone);
    progressNote_->setVisible(llmRunning);
    progressNote_->setText(QStringLiteral("%1 products found so far. Requests are paced to respect the Claude rate limit, so a "
                                          "large price list can take a minute or two.").arg(progress_.productsFound));
    errorBanner_->setVisible(error_.has_value());
    errorBanner_->setText(QStringLiteral("\u26a0 ") + error_.value_or(QString()));

    sheetRow_->setVisible(sheetNames_.size() > 1);
    if (!holdsItems(sheet_, sheetNames_)) {
        sheet_->clear();
        sheet_->addItems(sheetNames_);
    }
    if (chosenSheet_)
        sheet_->setCurrentText(*chosenSheet_);

    // Whether the mapper or the preview was made anew.
    bool placed = false;
    // While a step runs the mapper stays as it stands: the rows of a file read again come
    // back the same, and it is then kept.
    const bool table = (mode_ == Mode::structured || mode_ == Mode::pasteText) && bytes_ && !isPdf_;
    if (!busy_) {
        mappingSection_->setVisible(table);
        if (!table) {
            replaceInSlot(mapperSlot_, nullptr);
            mapperInputs_.reset();
        } else if (!mapperInputs_ || !mapperInputs_->sameAs(previewRows_, headerRows_, columns_)) {
            replaceInSlot(mapperSlot_, new ColumnMapper(previewRows_, headerRows_, columns_,
                                           [this](qint64 rows) { headerRows_ = rows; redraw(); },
                                           [this](QString key, std::optional<qint64> column) { setField(key, column); redraw(); }));
            mapperInputs_ = MapperInputs{previewRows_, headerRows_, columns_};
            placed = true;
        }
    }
    const bool pdf = isPdf_ && pageTexts_;
    extractedSection_->setVisible(pdf);
    if (pdf) {
        const QString firstPage = pageTexts_->isEmpty() ? QStringLiteral("(empty)") : pageTexts_->first();
        if (extracted_->toPlainText() != firstPage)
            extracted_->setPlainText(firstPage);
    }
    const bool assigning = isPdf_ && strategy_ == PdfStrategy::columns && boundaries_;
    assignmentSection_->setVisible(assigning);
    pdfHeaderRows_->setCurrentIndex(int(std::clamp<qint64>(headerRows_, 0, 4)));
    replaceInSlot(assignmentSlot_, assigning ? new ColumnFieldAssignmentEditor(*boundaries_, assignments_.value_or(QStringList()),
                                                   pdfSampleLine(pageTexts_.value_or(QStringList())),
                                                   [this](QStringList next) { assignments_ = std::move(next); redraw(); })
                                             : nullptr);
    sampleSection_->setVisible(isPdf_ && strategy_ == PdfStrategy::sample);
    replaceInSlot(labellerSlot_, segments_.isEmpty() ? nullptr
                                                     : new SegmentLabeller(segments_, [this](QList<LabelledSegment> next) {
                                                           setSegments(std::move(next));
                                                       }));
    generate_->setVisible(!segments_.isEmpty());
    hintSection_->setVisible(isPdf_ && strategy_ == PdfStrategy::llm);

    actions_->setVisible(bytes_ && !busy_);
    const qsizetype products = result_ ? result_->products.size() : 0;
    import_->setVisible(products >= 1);
    import_->setText(QStringLiteral("Import ") + counted(products, QStringLiteral("product"), QStringLiteral("products")));
    if (shownResult_ != resultVersion_) {
        if (result_) {
            ParseResultPreview* shown = previewSkeleton();
            shown->fill(*result_);
            shown->show();
        } else if (resultPreview_) {
            resultPreview_->hide();
        }
        shownResult_ = resultVersion_;
        placed = true;
    }
    // The page is laid out around a new section now, before it is next painted: left to
    // the event loop, the scroll area would size the page only after that paint, and have
    // what moved painted a second time.
    if (placed)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void PriceSheetImportScreen::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls() || mode_ == Mode::pasteText)
        return;
    dragging_ = true;
    event->acceptProposedAction();
    redraw();
}

void PriceSheetImportScreen::dragLeaveEvent(QDragLeaveEvent*)
{
    dragging_ = false;
    redraw();
}

void PriceSheetImportScreen::dropEvent(QDropEvent* event)
{
    dragging_ = false;
    const QList<QUrl> urls = event->mimeData()->urls();
    // A drop while a load or a preview runs is refused: it would race the running step.
    if (busy_ || urls.isEmpty() || !urls.first().isLocalFile()) {
        redraw();
        return;
    }
    event->acceptProposedAction();
    platform::startDetached(loadPath(urls.first().toLocalFile()), QStringLiteral("price-sheet-import"));
}

} // namespace ravelin::suppliers
