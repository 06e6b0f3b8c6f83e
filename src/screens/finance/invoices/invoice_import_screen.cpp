/*
 * Builds the pages of the import wizard and carries the user's data through them: the file's bytes
 * become sheet_, the chosen columns turn that into rows_, the supplier step fills in each row's
 * supplier, and the preview edits the rows before they are written. Each step works on what the
 * one before it left in the members, so the steps must be entered in order. Slow writes are
 * coroutines that keep a QPointer to the screen and test it before they touch the screen again. In
 * the preview, claimed_, the counts and the buttons are derived from rows_ and refreshed together
 * by previewChanged().
 */
#include "screens/finance/invoices/invoice_import_screen.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/device_providers.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/invoices_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "screens/finance/invoices/help/invoices_help.h"
#include "screens/finance/invoices/import_pickers.h"
#include "screens/finance/invoices/import_preview_model.h"
#include "screens/finance/invoices/invoice_import_commit.h"
#include "state/provider_container.h"
#include "utils/payables/import_supplier_names.h"
#include "widgets/busy_button.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace ravelin::payables {

namespace {

// The star is typed into the label here, while the rule that holds back the Next button comes from
// isRequiredImportField(), so the two must be kept in step. A key without an entry gets an empty
// label.
QString importFieldLabel(const QString& key)
{
    static const QHash<QString, QString> labels = {
        {import_field::kSupplier, QStringLiteral("Supplier *")},
        {import_field::kDate, QStringLiteral("Invoice date *")},
        {import_field::kAmount, QStringLiteral("Amount *")},
        {import_field::kInvoiceNo, QStringLiteral("Invoice number")},
        {import_field::kDueDate, QStringLiteral("Due date")},
        {import_field::kPaid, QStringLiteral("Paid")},
        {import_field::kPaymentDate, QStringLiteral("Payment date")},
        {import_field::kPaymentRef, QStringLiteral("Payment reference")},
        {import_field::kVatAmount, QStringLiteral("VAT amount")},
        {import_field::kNotes, QStringLiteral("Notes")},
    };
    return labels.value(key);
}

// The header a field is likely to be found under, when no saved mapping names one.
std::optional<QString> guessedImportHeader(const QString& key, const QStringList& headers)
{
    // Names are compared trimmed and in lower case, so they must be written here in lower case. No
    // name stands under two fields, so one header is not guessed for two of them.
    static const QHash<QString, QStringList> names = {
        {import_field::kSupplier, {"supplier", "supplier name", "vendor", "payee"}},
        {import_field::kDate, {"date", "invoice date"}},
        {import_field::kAmount, {"amount", "total", "gross", "invoice amount"}},
        {import_field::kInvoiceNo, {"invoiceno", "invoice no", "invoice number", "invoice #", "invoice", "number", "no"}},
        {import_field::kDueDate, {"due", "due date", "duedate"}},
        {import_field::kPaid, {"paid", "paid?"}},
        {import_field::kPaymentDate, {"payment date", "paymentdate", "paid on", "paid date"}},
        {import_field::kPaymentRef, {"payment ref", "paymentref", "payment reference"}},
        {import_field::kVatAmount, {"vat", "vat amount", "vatamount"}},
        {import_field::kNotes, {"notes", "note", "description"}},
    };
    // The file's column order decides, not the order of the names: with the headers "Total" and
    // "Amount", the amount is guessed to be "Total". A header like " Supplier Name " still
    // matches, and is returned untrimmed because it has to equal the entry in sheet_.headers.
    for (const QString& header : headers) {
        if (names.value(key).contains(header.trimmed().toLower()))
            return header;
    }
    return std::nullopt;
}

QPushButton* importStepButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Inside a dialog Qt makes push buttons auto-default, and Enter in a field could then press
    // one of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// index_ starts as an index over nothing, so that bankIndex() and the preview's callbacks have an
// object to use before the first rebuild.
FinanceInvoiceImportScreen::FinanceInvoiceImportScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), index_(std::make_unique<ImportBankIndex>(QList<BankLedgerEntry>(), QSet<QString>()))
{
    auto* column = new QVBoxLayout(this);
    auto* header = new ui::PageHeader(stepTitles().first(), ui::PageHeader::Back::Shown, this);
    // The arrow does nothing while an import is running, so the screen does not ask to be closed
    // between the start of the write and its result.
    connect(header, &ui::PageHeader::backClicked, this, [this] {
        if (!importing_)
            emit closeRequested();
    });
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showInvoiceImportHelp(this); });
    column->addWidget(header);
    // Connected before the showStep(0) below, which sets the window title; from then on the header
    // follows each step without being told separately.
    connect(this, &QWidget::windowTitleChanged, header, &ui::PageHeader::setTitle);
    steps_ = new QStackedWidget(this);
    // The pages are added in step order, because showStep() uses one number both as the page index
    // and as the index into stepTitles().
    steps_->addWidget(buildUpload());
    steps_->addWidget(buildMapping());
    steps_->addWidget(buildSuppliers());
    steps_->addWidget(buildPreview());
    column->addWidget(steps_, 1);
    // A change in the bank lines or in the stored invoices makes the index out of date, so either
    // one rebuilds it. Matches already set on the rows are left as they are.
    ui::follow(this, container_, bankLedgerProvider, [this](const auto&) { rebuildBankIndex(); }, ui::Now::No);
    ui::follow(this, container_, invoicesProvider, [this](const auto&) { rebuildBankIndex(); }, ui::Now::No);
    showStep(0);
}

FinanceInvoiceImportScreen::~FinanceInvoiceImportScreen() = default;

const QStringList& FinanceInvoiceImportScreen::stepTitles()
{
    // One title per page of steps_, in the same order; a new step needs an entry in both, and the
    // tests against step 3 in this file move with it.
    static const QStringList titles = {QStringLiteral("Upload CSV"), QStringLiteral("Map Columns"),
        QStringLiteral("Resolve Suppliers"), QStringLiteral("Preview & Import")};
    return titles;
}

QString FinanceInvoiceImportScreen::title() const { return stepTitles()[step_]; }

void FinanceInvoiceImportScreen::showStep(int step)
{
    step_ = step;
    steps_->setCurrentIndex(step);
    setWindowTitle(stepTitles()[step]);
}

// Upload.

QWidget* FinanceInvoiceImportScreen::buildUpload()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addWidget(ui::plainLabel(QStringLiteral("Choose a CSV file of past supplier invoices: one line per invoice, with "
                                                    "at least the supplier, the invoice date and the amount."),
        page));
    QPushButton* choose = importStepButton(QStringLiteral("Choose CSV file"), page);
    choose->setObjectName(QStringLiteral("chooseCsv"));
    connect(choose, &QPushButton::clicked, this, &FinanceInvoiceImportScreen::pickFile);
    column->addWidget(choose, 0, Qt::AlignLeft);
    uploadError_ = ui::plainLabel(QString(), page);
    uploadError_->setStyleSheet(QStringLiteral("color: #c62828;"));
    uploadError_->hide();
    column->addWidget(uploadError_);
    column->addStretch(1);
    return page;
}

void FinanceInvoiceImportScreen::pickFile()
{
    auto* dialog = new QFileDialog(this, QStringLiteral("Choose CSV file"), QString(), QStringLiteral("CSV files (*.csv *.txt)"));
    // The dialog is opened without blocking and outlives this method, so it deletes itself on
    // closing. Cancelling emits no fileSelected, and the screen stays as it was.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            uploadError_->setText(QStringLiteral("Could not open the file: ") + file.errorString());
            uploadError_->show();
            return;
        }
        // At most 64 MiB and one byte (67,108,865 bytes) are read into memory, however large the
        // file is. The extra byte keeps a longer file from arriving as exactly 64 MiB, as if it
        // had ended there.
        loadFile(file.read(qint64(64) * 1024 * 1024 + 1));
    });
    dialog->open();
}

// When the bytes cannot be read as a sheet, the exception comes before the assignment: sheet_
// keeps its former content, the reason is shown and the step does not change.
void FinanceInvoiceImportScreen::loadFile(const QByteArray& bytes)
{
    try {
        sheet_ = readImportSheet(bytes);
    } catch (const Error& e) {
        uploadError_->setText(e.message());
        uploadError_->show();
        return;
    }
    uploadError_->hide();
    goToMapping();
}

// Mapping.

QWidget* FinanceInvoiceImportScreen::buildMapping()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    for (const QString& key : importFieldKeys()) {
        auto* choice = new QComboBox(page);
        choice->setObjectName(QStringLiteral("column_") + key);
        // The boxes are created once and kept by field key; refillMapping() fills them anew for
        // each file that is loaded.
        columns_.insert(key, choice);
        form->addRow(importFieldLabel(key), choice);
    }
    includesVat_ = new QCheckBox(QStringLiteral("Amounts include VAT"), page);
    includesVat_->setChecked(true);
    form->addRow(QString(), includesVat_);
    paidDefault_ = new QComboBox(page);
    // The enum value travels as the item's data, and parseAndGoToSuppliers() casts it back, so the
    // order of the items does not matter.
    for (const PaidDefault choice : kPaidDefaults)
        paidDefault_->addItem(paidDefaultLabel(choice), int(choice));
    form->addRow(QStringLiteral("Without a paid column"), paidDefault_);
    column->addLayout(form);
    mappingError_ = ui::plainLabel(QString(), page);
    mappingError_->setStyleSheet(QStringLiteral("color: #c62828;"));
    mappingError_->hide();
    column->addWidget(mappingError_);
    column->addStretch(1);
    auto* bar = new QHBoxLayout;
    QPushButton* back = importStepButton(QStringLiteral("Back"), page);
    connect(back, &QPushButton::clicked, this, [this] { showStep(0); });
    bar->addWidget(back);
    bar->addStretch(1);
    toSuppliers_ = importStepButton(QStringLiteral("Next: Suppliers"), page);
    connect(toSuppliers_, &QPushButton::clicked, this,
        [this] { platform::startDetached(parseAndGoToSuppliers(), QStringLiteral("invoice import mapping")); });
    bar->addWidget(toSuppliers_);
    column->addLayout(bar);
    // A field counts as chosen when its current item carries a header as data. The "—" item
    // carries an empty string, so one required field left on it disables Next.
    const auto requiredChosen = [this] {
        bool chosen = true;
        for (const QString& key : importFieldKeys()) {
            if (isRequiredImportField(key) && columns_.value(key)->currentData().toString().isEmpty())
                chosen = false;
        }
        toSuppliers_->setEnabled(chosen);
    };
    for (QComboBox* choice : std::as_const(columns_))
        connect(choice, &QComboBox::currentIndexChanged, this, requiredChosen);
    return page;
}

void FinanceInvoiceImportScreen::goToMapping()
{
    refillMapping();
    showStep(1);
}

// Offers the headers of the current sheet for each field and picks one. A saved header wins if
// this file has it; otherwise the name is guessed. With "Gross" saved for the amount and a file
// that has only "Total", the pick is "Total".
void FinanceInvoiceImportScreen::refillMapping()
{
    const QMap<QString, QString> saved = container_.read(bankAccountConfigProvider).invoiceCsvMapping;
    for (const QString& key : importFieldKeys()) {
        QComboBox* choice = columns_.value(key);
        // Without the blocker, clearing and filling would run the check of the required fields
        // again and again over boxes that are only partly filled.
        const QSignalBlocker quiet(choice);
        choice->clear();
        choice->addItem(QStringLiteral("—"), QString());
        for (const QString& header : sheet_.headers) {
            // A column without a header is not offered: its empty data would look the same as the
            // "—" choice.
            if (!header.isEmpty())
                choice->addItem(header, header);
        }
        std::optional<QString> pick;
        if (saved.contains(key) && sheet_.headers.contains(saved.value(key)))
            pick = saved.value(key);
        else
            pick = guessedImportHeader(key, sheet_.headers);
        // Item 0 is "—", so a field without a pick, or whose pick is not among the items, ends up
        // unassigned.
        choice->setCurrentIndex(pick ? std::max(0, choice->findData(*pick)) : 0);
    }
    // The boxes were silent while they were filled, so the signal is sent once by hand to bring
    // the Next button up to date. Any box would do, since the handler looks at all required
    // fields.
    emit columns_.first()->currentIndexChanged(columns_.first()->currentIndex());
    mappingError_->hide();
}

QCoro::Task<> FinanceInvoiceImportScreen::parseAndGoToSuppliers()
{
    QPointer self(this);
    ImportReading reading;
    for (const QString& key : importFieldKeys()) {
        const QString header = columns_.value(key)->currentData().toString();
        // Fields left on "—" are absent from the mapping rather than present with an empty header.
        if (!header.isEmpty())
            reading.mapping.insert(key, header);
    }
    reading.amountsIncludeVat = includesVat_->isChecked();
    reading.paidDefault = PaidDefault(paidDefault_->currentData().toInt());
    // The day is taken in local time: at 23:30 UTC on 30 June, a machine one hour ahead reads the
    // file as of 1 July.
    reading.today = container_.read(clockProvider)().toLocalTime().date();
    ImportRowsRead read = readImportRows(sheet_, reading);
    rows_ = std::move(read.rows);
    QStringList refused;
    for (const RefusedImportRow& row : std::as_const(read.refused))
        refused.append(row.text());
    // With no usable row the user stays on the mapping step and sees the refused lines under the
    // message. The suppliers and the saved mapping are not touched.
    if (rows_.isEmpty()) {
        QString text = QStringLiteral("No invoice lines could be read: each needs a supplier, a readable date and "
                                      "an amount above 0.");
        if (!refused.isEmpty())
            text += u'\n' + refused.join(u'\n');
        mappingError_->setText(text);
        mappingError_->show();
        co_return;
    }
    // Reads, for two refused lines, "2 lines of the file left out — correct the file and load it
    // again to import them:", then one line for each. With none refused the text is set too, but
    // the note is hidden.
    refusedNote_->setText(QString::number(refused.size()) + (refused.size() == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"))
        + QStringLiteral(" of the file left out — correct the file and load it again to import ")
        + (refused.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) + QStringLiteral(":\n") + refused.join(u'\n'));
    refusedNote_->setVisible(!refused.isEmpty());
    // Names are kept once each, in order of first appearance: rows for A, B, A give A, B. They are
    // compared exactly as the file spells them, so two spellings get two tiles.
    csvNames_.clear();
    QSet<QString> seen;
    for (const ImportRow& row : std::as_const(rows_)) {
        if (!seen.contains(row.csvSupplierName)) {
            seen.insert(row.csvSupplierName);
            csvNames_.append(row.csvSupplierName);
        }
    }
    // Starts afresh at each reading, so suppliers picked before going back to the mapping are
    // looked up again. A name lands in one of the two maps at most; a name in neither has to be
    // picked or added by hand.
    resolved_.clear();
    suggested_.clear();
    const QList<Supplier> suppliers = container_.read(suppliersProvider);
    for (const QString& name : std::as_const(csvNames_)) {
        if (const std::optional<Supplier> found = resolveImportSupplier(name, suppliers))
            resolved_.insert(name, *found);
        else if (const std::optional<Supplier> near = nearImportSupplier(name, suppliers))
            suggested_.insert(name, *near);
    }
    refillSuppliers();
    showStep(2);
    // The mapping is remembered for the next file; the rows are read whatever the store says.
    BankAccountConfigNotifier& config = container_.notifier(bankAccountConfigProvider);
    const QMap<QString, QString> mapping = reading.mapping;
    try {
        // The supplier step is already showing, so a slow or failing store does not hold the user
        // up. The screen may be gone when this returns, hence the test of self before the warning.
        co_await config.saveInvoiceCsvMapping(mapping);
    } catch (const Error& e) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("The column mapping was not saved: ") + e.message(),
                ui::MessageTone::Warning);
    }
}

// Suppliers.

QWidget* FinanceInvoiceImportScreen::buildSuppliers()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addWidget(ui::plainLabel(QStringLiteral("Match each supplier name in the file to a supplier."), page));
    refusedNote_ = ui::plainLabel(QString(), page);
    refusedNote_->setObjectName(QStringLiteral("refusedRowsNote"));
    refusedNote_->setWordWrap(true);
    refusedNote_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    refusedNote_->setStyleSheet(QStringLiteral("color: #c62828;"));
    refusedNote_->hide();
    column->addWidget(refusedNote_);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    auto* tiles = new QWidget(scroll);
    tileColumn_ = new QVBoxLayout(tiles);
    // This stretch stays the last item and keeps the tiles at the top; refillSuppliers() inserts
    // before it.
    tileColumn_->addStretch(1);
    scroll->setWidget(tiles);
    column->addWidget(scroll, 1);
    auto* bar = new QHBoxLayout;
    QPushButton* back = importStepButton(QStringLiteral("Back"), page);
    connect(back, &QPushButton::clicked, this, [this] { showStep(1); });
    bar->addWidget(back);
    bar->addStretch(1);
    toPreview_ = importStepButton(QStringLiteral("Next: Preview"), page);
    connect(toPreview_, &QPushButton::clicked, this, &FinanceInvoiceImportScreen::runBankMatchingAndGoToPreview);
    bar->addWidget(toPreview_);
    column->addLayout(bar);
    return page;
}

// Builds every tile again, because the buttons of a tile depend on whether its name is resolved,
// has a suggestion or has neither. Call it after each change to csvNames_, resolved_ or
// suggested_, as it also decides whether Next is enabled.
void FinanceInvoiceImportScreen::refillSuppliers()
{
    for (QWidget* tile : std::as_const(tiles_))
        delete tile;
    tiles_.clear();
    const QList<Supplier> suppliers = container_.read(suppliersProvider);
    for (const QString& name : std::as_const(csvNames_)) {
        auto* tile = new QWidget(tileColumn_->parentWidget());
        tile->setObjectName(QStringLiteral("supplierTile"));
        auto* line = new QHBoxLayout(tile);
        line->addWidget(ui::boldPlainLabel(name, tile), 1);
        // The suppliers are read when the picker opens, not when the tile is built, so one added
        // in the meantime is on offer.
        const auto pick = [this, name, tile] {
            ImportSupplierPicker::open(name, container_.read(suppliersProvider), tile, [this, name](Supplier supplier) {
                platform::startDetached(pickSupplier(name, std::move(supplier)), QStringLiteral("invoice import alias"));
            });
        };
        if (resolved_.contains(name)) {
            line->addWidget(ui::plainLabel(QStringLiteral("→ ") + resolved_.value(name).name, tile));
            QPushButton* change = importStepButton(QStringLiteral("Change"), tile);
            connect(change, &QPushButton::clicked, tile, pick);
            line->addWidget(change);
        } else if (suggested_.contains(name)) {
            const Supplier suggestion = suggested_.value(name);
            line->addWidget(ui::plainLabel(QStringLiteral("Did you mean ") + suggestion.name + QStringLiteral("?"), tile));
            QPushButton* yes = importStepButton(QStringLiteral("Yes"), tile);
            connect(yes, &QPushButton::clicked, this, [this, name, suggestion] {
                platform::startDetached(pickSupplier(name, suggestion), QStringLiteral("invoice import alias"));
            });
            line->addWidget(yes);
            QPushButton* choose = importStepButton(QStringLiteral("Pick"), tile);
            connect(choose, &QPushButton::clicked, tile, pick);
            line->addWidget(choose);
            QPushButton* add = importStepButton(QStringLiteral("New"), tile);
            connect(add, &QPushButton::clicked, this,
                [this, name] { platform::startDetached(addSupplier(name), QStringLiteral("invoice import supplier")); });
            line->addWidget(add);
        } else {
            QPushButton* choose = importStepButton(QStringLiteral("Pick"), tile);
            connect(choose, &QPushButton::clicked, tile, pick);
            line->addWidget(choose);
            QPushButton* add = importStepButton(QStringLiteral("+ Add"), tile);
            connect(add, &QPushButton::clicked, this,
                [this, name] { platform::startDetached(addSupplier(name), QStringLiteral("invoice import supplier")); });
            line->addWidget(add);
        }
        // With only the stretch in the column the count is 1 and the first tile goes in at 0; the
        // next finds a count of 2 and goes in at 1. The tiles thus keep the order of csvNames_.
        tileColumn_->insertWidget(tileColumn_->count() - 1, tile);
        tiles_.insert(name, tile);
    }
    // The keys of resolved_ are names from csvNames_, which has no duplicates, so equal sizes mean
    // that each name has its supplier.
    toPreview_->setEnabled(resolved_.size() == csvNames_.size());
}

std::optional<Supplier> FinanceInvoiceImportScreen::resolvedSupplier(const QString& csvName) const
{
    const auto found = resolved_.constFind(csvName);
    return found == resolved_.cend() ? std::nullopt : std::optional<Supplier>(*found);
}

std::optional<Supplier> FinanceInvoiceImportScreen::suggestedSupplier(const QString& csvName) const
{
    const auto found = suggested_.constFind(csvName);
    return found == suggested_.cend() ? std::nullopt : std::optional<Supplier>(*found);
}

void FinanceInvoiceImportScreen::resolveSupplier(const QString& csvName, const Supplier& supplier)
{
    resolved_.insert(csvName, supplier);
    // A name has either a supplier or a suggestion, so the suggestion goes once the supplier is
    // set.
    suggested_.remove(csvName);
    refillSuppliers();
}

// The arguments are taken by value because resolveSupplier() deletes the tile whose button
// supplied them, and the coroutine still needs them afterwards.
QCoro::Task<> FinanceInvoiceImportScreen::pickSupplier(QString csvName, Supplier supplier)
{
    QPointer self(this);
    resolveSupplier(csvName, supplier);
    // The choice already holds for this import at this point; the store is written only when the
    // name is new to the supplier.
    if (!isNewImportAlias(supplier, csvName))
        co_return;
    Supplier after = supplier;
    // Stored trimmed, so " Acme Ltd " is remembered as "Acme Ltd". The key in resolved_ remains
    // the file's own spelling.
    after.csvNameAliases.append(csvName.trimmed());
    SuppliersNotifier& suppliers = container_.notifier(suppliersProvider);
    try {
        co_await suppliers.update(supplier, after);
    } catch (const Error& e) {
        if (self)
            ui::showTransientMessage(self, QStringLiteral("The supplier name was not remembered: ") + e.message(),
                ui::MessageTone::Warning);
    }
}

// The supplier is put in place before it is stored, so the tile changes at once, and taken out
// again if storing fails. The supplier gets the trimmed name, while the map keeps the untrimmed
// one by which the rows are looked up.
QCoro::Task<> FinanceInvoiceImportScreen::addSupplier(QString csvName)
{
    QPointer self(this);
    Supplier created = Supplier::create(csvName.trimmed());
    SuppliersNotifier& suppliers = container_.notifier(suppliersProvider);
    resolveSupplier(csvName, created);
    try {
        co_await suppliers.add(created);
    } catch (const Error& e) {
        if (!self)
            co_return;
        resolved_.remove(csvName);
        refillSuppliers();
        ui::showTransientMessage(self, QStringLiteral("Could not add the supplier: ") + e.message(), ui::MessageTone::Error);
    }
}

// The order matters: the rows need their suppliers before they are matched, the index must be
// current for the matching, and the claims and counts are taken from the matched rows. It runs on
// each entry to the preview, so a supplier changed after going back reaches the rows.
void FinanceInvoiceImportScreen::runBankMatchingAndGoToPreview()
{
    for (ImportRow& row : rows_) {
        const auto found = resolved_.constFind(row.csvSupplierName);
        if (found == resolved_.cend()) {
            // Clears the id left from an earlier pass, so that an unresolved row is not imported
            // under a former supplier.
            row.supplierId.reset();
            continue;
        }
        row.supplierId = found->id;
        row.supplierName = found->name;
    }
    rebuildBankIndex();
    matchImportRows(rows_, *index_);
    previewChanged();
    model_->reset();
    showStep(3);
}

// Preview.

QWidget* FinanceInvoiceImportScreen::buildPreview()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* band = new QHBoxLayout;
    // The order of the colours fixes the meaning of countLabels_: included, paid, outstanding, as
    // previewChanged() fills them.
    for (const QString& colour : {QStringLiteral("palette(highlight)"), QStringLiteral("#2e7d32"), QStringLiteral("#ef6c00")}) {
        QLabel* label = ui::boldPlainLabel(QString(), page);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
        countLabels_.append(label);
        band->addWidget(label);
    }
    band->addStretch(1);
    column->addLayout(band);
    preview_ = new QTableView(page);
    // The model holds no rows of its own here: it asks through these callbacks, which read rows_,
    // index_ and claimed_ at the time of the call, so a replaced index is picked up by itself.
    model_ = new ImportPreviewModel({[this]() -> const QList<ImportRow>& { return rows_; },
                                        [this](int row) { return index_->candidateCount(rows_[row], claimed_); },
                                        [this](int row, bool included) { setIncluded(row, included); }},
        preview_);
    preview_->setModel(model_);
    preview_->verticalHeader()->hide();
    preview_->horizontalHeader()->setSectionResizeMode(ImportPreviewModel::invoiceColumn, QHeaderView::Stretch);
    preview_->setSelectionMode(QAbstractItemView::NoSelection);
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The cells act as buttons: a click on the status turns paid on or off, and a click on the
    // bank cell opens the link dialog, but only for a paid row.
    connect(preview_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == ImportPreviewModel::statusColumn)
            setPaid(index.row(), !rows_[index.row()].paid);
        else if (index.column() == ImportPreviewModel::bankColumn && rows_[index.row()].paid)
            openBankLink(index.row());
    });
    column->addWidget(preview_, 1);
    auto* bar = new QHBoxLayout;
    previewBack_ = importStepButton(QStringLiteral("Back"), page);
    connect(previewBack_, &QPushButton::clicked, this, [this] {
        if (!importing_)
            showStep(2);
    });
    bar->addWidget(previewBack_);
    bar->addStretch(1);
    import_ = new ui::BusyButton(QString(), page);
    import_->setObjectName(QStringLiteral("importInvoices"));
    connect(import_, &QPushButton::clicked, this,
        [this] { platform::startDetached(import(), QStringLiteral("invoice import commit")); });
    bar->addWidget(import_);
    column->addLayout(bar);
    return page;
}

// Puts a new index in place of the old one, so a reference obtained from bankIndex() must not be
// kept across a change of the bank lines or invoices.
void FinanceInvoiceImportScreen::rebuildBankIndex()
{
    QSet<QString> existing;
    for (const Invoice& invoice : container_.read(invoicesProvider))
        existing.insert(invoice.id);
    // The rows' own invoice ids are passed apart from the stored ones, because a row can be in
    // both sets once an earlier attempt has stored it.
    QSet<QString> own;
    for (const ImportRow& row : std::as_const(rows_))
        own.insert(row.invoiceId);
    index_ = std::make_unique<ImportBankIndex>(container_.read(bankLedgerProvider), existing, own);
    // On the other steps the table is out of sight, and entering the preview refreshes it anyway.
    if (step_ == 3)
        model_->chipsChanged();
}

// Depends on claimed_, so after a direct change to rows_ the answer is right only once
// previewChanged() has run. The row must be a valid index.
QList<BankLedgerEntry> FinanceInvoiceImportScreen::candidatesOf(qsizetype row) const
{
    return index_->candidatesFor(rows_[row], claimed_);
}

// Has to follow each change to rows_ or importing_ in the preview. With 12 rows included, 9 paid,
// 7 of them matched and 3 outstanding, the labels read "12 invoices", "9 paid (7 with bank match)"
// and "3 outstanding", and the button "Import 12 invoices".
void FinanceInvoiceImportScreen::previewChanged()
{
    // Comes before chipsChanged(), since the model counts a row's candidates against claimed_.
    claimed_ = claimedLines(rows_);
    const ImportCounts now = counts();
    countLabels_[0]->setText(QString::number(now.included) + QStringLiteral(" invoices"));
    countLabels_[1]->setText(QStringLiteral("%1 paid (%2 with bank match)").arg(now.paid).arg(now.matched));
    countLabels_[2]->setText(QString::number(now.outstanding) + QStringLiteral(" outstanding"));
    import_->setLabel(importing_ ? QStringLiteral("Importing…")
                                 : QStringLiteral("Import ") + QString::number(now.included) + QStringLiteral(" invoices"));
    import_->setBusy(importing_);
    import_->setEnabled(now.included > 0 && !importing_);
    previewBack_->setEnabled(!importing_);
    model_->chipsChanged();
}

void FinanceInvoiceImportScreen::setIncluded(qsizetype row, bool included)
{
    rows_[row].include = included;
    previewChanged();
}

// The row's bankMatch is left alone, so switching paid off and on again finds the same link.
void FinanceInvoiceImportScreen::setPaid(qsizetype row, bool paid)
{
    rows_[row].paid = paid;
    previewChanged();
}

// An empty line removes the row's link and frees the bank line when the claims are taken again.
void FinanceInvoiceImportScreen::setBankMatch(qsizetype row, std::optional<BankLedgerEntry> line)
{
    rows_[row].bankMatch = std::move(line);
    previewChanged();
}

void FinanceInvoiceImportScreen::openBankLink(qsizetype row)
{
    // The dialog does not block, so its answer is tied to the invoice id rather than to the row
    // number, which could mean another row by then. If no row has that id any more, the answer is
    // dropped.
    const QString invoiceId = rows_[row].invoiceId;
    ImportBankLinkDialog::open(rows_[row].bankMatch, candidatesOf(row), index_->available(), this,
        [this, invoiceId](std::optional<BankLedgerEntry> line) {
            for (qsizetype i = 0; i < rows_.size(); ++i) {
                if (rows_[i].invoiceId == invoiceId)
                    setBankMatch(i, line);
            }
        });
}

QCoro::Task<> FinanceInvoiceImportScreen::import()
{
    // importing_ is set before the first suspension, so a second click during the write ends here
    // instead of importing twice.
    if (importing_ || counts().included < 1)
        co_return;
    QPointer self(this);
    importing_ = true;
    previewChanged();
    InvoicesNotifier& invoices = container_.notifier(invoicesProvider);
    QString message;
    try {
        // Inside the try because it throws for an included row without a supplier; the failure
        // branch then unlocks the preview with nothing written. What is written is fixed here,
        // before the wait.
        const ImportCommit commit = importCommitOf(rows_, container_.read(clockProvider)());
        QList<InvoiceImportEntry> entries = commit.entries;
        QList<LedgerInvoiceLink> links = commit.bankLinks;
        const QList<Invoice> skipped = co_await invoices.bulkImport(entries, links);
        QSet<QString> skippedIds;
        for (const Invoice& invoice : skipped)
            skippedIds.insert(invoice.id);
        // Leaves the entries that were really stored: with 5 sent and 2 returned as skipped, the
        // summary covers 3 and mentions 2 duplicates.
        entries.removeIf([&](const InvoiceImportEntry& entry) { return skippedIds.contains(entry.invoice.id); });
        message = importSummary(entries, int(skipped.size()));
    } catch (const Error& e) {
        if (!self)
            co_return;
        // The rows are kept as they were, so the user can correct them and press Import again.
        importing_ = false;
        previewChanged();
        ui::showTransientMessage(self, QStringLiteral("Import failed: ") + e.message(), ui::MessageTone::Error);
        co_return;
    }
    if (!self)
        co_return;
    importing_ = false;
    previewChanged();
    ui::showTransientMessage(self, message, ui::MessageTone::Success);
    // Sent last, because whoever receives it may destroy the screen; nothing after it may use a
    // member.
    emit closeRequested();
}

} // namespace ravelin::payables
