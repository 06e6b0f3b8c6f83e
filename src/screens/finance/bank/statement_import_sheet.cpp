/*
 * Takes a bank statement file from reading to saved transactions in one dialog that moves through
 * the phases of ImportPhase. load reads the file; a CSV goes through enterMapping and
 * finishMapping to showPreview, an OFX file goes there directly, and import saves what the preview
 * shows. setPhase switches title, buttons and body together, and refreshAction derives the action
 * button from phase_, busy_ and the chosen columns. File reading and parsing run in the background
 * on copies, and the coroutines check that the sheet still exists after a wait before they use it.
 */
#include "screens/finance/bank/statement_import_sheet.h"

#include "design/widgets/material_icon.h"
#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/bank_statement_import.h"
#include "screens/finance/bank/statement_mapping_body.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_action.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::payables {

namespace {

const QString kContinueText = QStringLiteral("Continue →");
const QString kImportText = QStringLiteral("Import");
constexpr int kNoLinesMessageMs = 4000;

// Centres a progress ring between two stretches, with the text below it; an empty text adds no
// label.
QWidget* busyBody(const QString& text, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->addStretch(1);
    column->addWidget(new ui::ProgressRing(32, body->palette().color(QPalette::Highlight), body), 0, Qt::AlignHCenter);
    if (!text.isEmpty()) {
        QLabel* label = ui::plainLabel(text, body);
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    column->addStretch(1);
    return body;
}

QScrollArea* scrolled(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

} // namespace

// With 40 lines of which 12 are new: "40 transactions imported. 12 new, 28 already in the ledger."
// newLines must not exceed lines, or the last figure turns negative.
QString statementImportedText(int lines, int newLines)
{
    return QString::number(lines) + QStringLiteral(" transactions imported. ") + QString::number(newLines)
        + QStringLiteral(" new, ") + QString::number(lines - newLines) + QStringLiteral(" already in the ledger.");
}

// Builds the bodies of all phases up front but does not read the file: the sheet shows the ring
// until load is run.
StatementImportSheet::StatementImportSheet(state::ProviderContainer& container, QString path, QWidget* parent)
    : QDialog(parent), container_(container), path_(std::move(path))
{
    setObjectName(QStringLiteral("statementImportSheet"));
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    leading_ = new QToolButton(this);
    leading_->setAutoRaise(true);
    // One button serves as "back" in the preview and as "close" elsewhere; the phase at the moment
    // of the click decides, matching the icon setPhase chose.
    connect(leading_, &QToolButton::clicked, this, [this] {
        if (phase_ == ImportPhase::preview)
            backToMapping();
        else
            reject();
    });
    bar->addWidget(leading_);
    title_ = ui::boldPlainLabel(QString(), this);
    bar->addWidget(title_, 1);
    action_ = new ui::BusyButton(QString(), this);
    action_->setAutoDefault(false);
    // The action button likewise follows the phase: "Continue" parses, "Import" saves. Both are
    // coroutines, which a slot cannot await, so they are started detached.
    connect(action_, &QPushButton::clicked, this, [this] {
        if (phase_ == ImportPhase::mapping)
            platform::startDetached(finishMapping(), QStringLiteral("statement import mapping"));
        else if (phase_ == ImportPhase::preview)
            platform::startDetached(import(), QStringLiteral("statement import"));
    });
    bar->addWidget(action_);
    column->addLayout(bar);

    bodies_ = new QStackedWidget(this);
    loadingBody_ = busyBody(QString(), bodies_);
    bodies_->addWidget(loadingBody_);
    errorBody_ = new QWidget(bodies_);
    auto* errorColumn = new QVBoxLayout(errorBody_);
    errorColumn->addStretch(1);
    auto* icon = new QLabel(errorBody_);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("error_outline"), 56, QColor(QStringLiteral("#c62828"))));
    errorColumn->addWidget(icon, 0, Qt::AlignHCenter);
    errorText_ = ui::plainLabel(QString(), errorBody_);
    errorText_->setObjectName(QStringLiteral("importError"));
    errorText_->setAlignment(Qt::AlignHCenter);
    errorColumn->addWidget(errorText_);
    errorColumn->addStretch(1);
    bodies_->addWidget(errorBody_);
    mappingScroll_ = scrolled(bodies_);
    bodies_->addWidget(mappingScroll_);
    previewScroll_ = scrolled(bodies_);
    bodies_->addWidget(previewScroll_);
    savingBody_ = busyBody(QStringLiteral("Saving transactions…"), bodies_);
    bodies_->addWidget(savingBody_);
    column->addWidget(bodies_, 1);
    // Comes last because setPhase uses the title, both buttons and the stack of bodies.
    setPhase(ImportPhase::loading);
}

StatementImportSheet::~StatementImportSheet() = default;

QString StatementImportSheet::title() const
{
    switch (phase_) {
    case ImportPhase::loading:
        return QStringLiteral("Import Statement");
    case ImportPhase::mapping:
        return QStringLiteral("Map Columns");
    case ImportPhase::preview:
        return QStringLiteral("Preview Import");
    case ImportPhase::saving:
        return QStringLiteral("Importing…");
    }
    return {};
}

void StatementImportSheet::setPhase(ImportPhase phase)
{
    // Set first, since title() and refreshAction() read the member.
    phase_ = phase;
    title_->setText(title());
    setWindowTitle(title());
    const QColor ink = palette().color(QPalette::ButtonText);
    if (phase == ImportPhase::preview) {
        leading_->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ink));
        leading_->setToolTip(QStringLiteral("Back to column mapping"));
    } else {
        leading_->setIcon(ui::materialIcon(QStringLiteral("close"), ink));
        leading_->setToolTip(QStringLiteral("Close"));
    }
    switch (phase) {
    case ImportPhase::loading:
        // A failed read has no phase of its own: it stays in loading and shows the error body once
        // error_ is set. Closing then needs no question.
        bodies_->setCurrentWidget(error_ ? errorBody_ : loadingBody_);
        break;
    case ImportPhase::mapping:
        bodies_->setCurrentWidget(mappingScroll_);
        break;
    case ImportPhase::preview:
        bodies_->setCurrentWidget(previewScroll_);
        break;
    case ImportPhase::saving:
        bodies_->setCurrentWidget(savingBody_);
        break;
    }
    refreshAction();
}

// Must be called after a change to phase_, busy_ or the columns, as nothing else brings the button
// up to date.
void StatementImportSheet::refreshAction()
{
    action_->setBusy(busy_);
    if (phase_ == ImportPhase::mapping) {
        action_->setLabel(kContinueText);
        // "Continue" can be pressed only with a complete set of columns and while no parse is
        // running.
        action_->setEnabled(!busy_ && mapping_ && mapping_->columns().complete());
        action_->show();
    } else if (phase_ == ImportPhase::preview) {
        action_->setLabel(kImportText);
        action_->setEnabled(!busy_);
        action_->show();
    } else {
        action_->hide();
    }
}

void StatementImportSheet::showError(const QString& text)
{
    // error_ has to be set before setPhase, which picks the error body by it.
    error_ = text;
    errorText_->setText(text);
    setPhase(ImportPhase::loading);
}

// Reads the file once, then opens either the preview or the mapping. A failure to read ends in
// showError.
QCoro::Task<> StatementImportSheet::load()
{
    QPointer self(this);
    StatementFile file;
    try {
        // The path is copied into the closure, so the background work needs nothing from a sheet
        // that may be closed meanwhile.
        auto reading = [path = path_] { return readStatementFile(path); };
        file = co_await platform::runInBackground(std::move(reading));
    } catch (const Error& e) {
        // The message of an Error is shown as it stands; the handler below puts kReadFailedPrefix
        // before that of other exceptions.
        if (self)
            self->showError(e.message());
        co_return;
    } catch (const std::exception& e) {
        if (self)
            self->showError(kReadFailedPrefix + errorMessage(e));
        co_return;
    }
    if (!self)
        co_return;
    file_ = std::move(file);
    // OFX data arrives already split into transactions, so there are no columns to map: mapping_
    // stays null and openingBalance_ unset.
    if (file_->format == BankFileFormat::ofx) {
        StatementPreview preview;
        preview.format = BankFileFormat::ofx;
        preview.lines = file_->ofx.transactions;
        preview.closingBalance = file_->ofx.closingBalance;
        preview.skipped = file_->ofx.skipped;
        showPreview(std::move(preview));
        co_return;
    }
    // The saved mapping comes from the settings as stored; without them, the file's
    // headers are read for the columns.
    try {
        co_await container_.notifier(bankAccountConfigProvider).ensureLoaded();
    } catch (const std::exception& e) {
        // Only a warning: the run carries on to the mapping, where the user can still choose the
        // columns.
        if (self)
            ui::showTransientMessage(self, QStringLiteral("The saved column mapping could not be read: ") + errorMessage(e),
                ui::MessageTone::Warning);
    }
    if (self)
        self->enterMapping();
}

void StatementImportSheet::enterMapping()
{
    const StatementColumns columns
        = startingColumns(container_.read(bankAccountConfigProvider).savedMapping, file_->headers);
    mapping_ = new StatementMappingBody(container_, file_->headers, file_->rows, columns, mappingScroll_);
    // Ties "Continue" to the choices, so that it is enabled or disabled as the columns become
    // complete or incomplete.
    connect(mapping_, &StatementMappingBody::columnsChanged, this, &StatementImportSheet::refreshAction);
    mappingScroll_->setWidget(mapping_);
    setPhase(ImportPhase::mapping);
}

QCoro::Task<> StatementImportSheet::finishMapping()
{
    // Checked here as well as on the button, so that a second start during a parse, or one from
    // another phase, does nothing.
    if (phase_ != ImportPhase::mapping || busy_ || !mapping_ || !mapping_->columns().complete())
        co_return;
    QPointer self(this);
    busy_ = true;
    refreshAction();
    const CsvColumnMapping mapping = mapping_->columns().forReading();
    ParsedStatementResult parsed;
    // Kept rather than shown in the handler, so that success and failure pass through the same
    // check for a closed sheet and the same reset of busy_.
    std::optional<QString> failure;
    try {
        // File and mapping are captured by value: the parse may still be running when the sheet
        // and its members are gone.
        auto parsing = [file = *file_, mapping] {
            ParsedStatementResult read = parseRowsWithMapping(file.headers, mapping, file.rows);
            read.skipped = skippedAtFileLines(file, std::move(read.skipped));
            return read;
        };
        parsed = co_await platform::runInBackground(std::move(parsing));
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    // Closed meanwhile: nothing more to show.
    if (!self || !isVisible())
        co_return;
    // Reset before the returns below, so that after an error or an empty result the user can
    // change the columns and try again.
    busy_ = false;
    refreshAction();
    if (failure) {
        ui::showTransientMessage(this, QStringLiteral("Parse error: ") + *failure, ui::MessageTone::Error);
        co_return;
    }
    // Stops here with the mapping still shown, since showPreview needs at least one line.
    if (parsed.transactions.isEmpty()) {
        ui::showTransientMessage(this, QStringLiteral("No valid transactions found. Check the column selections."),
            ui::MessageTone::Error, kNoLinesMessageMs);
        co_return;
    }
    // Kept beside the preview, which does not carry it; import hands it to the statement for a
    // CSV.
    openingBalance_ = parsed.openingBalance;
    StatementPreview preview;
    preview.format = BankFileFormat::csv;
    preview.lines = std::move(parsed.transactions);
    preview.closingBalance = parsed.closingBalance;
    preview.skipped = std::move(parsed.skipped);
    showPreview(std::move(preview));
}

// Completes the preview with its date range and shows it. The lines must not be empty, because the
// elements found are read directly.
void StatementImportSheet::showPreview(StatementPreview preview)
{
    // Exports may run oldest or newest first, so the range is searched for, not taken from the
    // ends: lines dated 9, 3 and 6 May give 3 May as first and 9 May as last.
    const auto [first, last] = std::minmax_element(preview.lines.cbegin(), preview.lines.cend(),
        [](const BankTransaction& a, const BankTransaction& b) { return a.date < b.date; });
    preview.firstDate = first->date;
    preview.lastDate = last->date;
    preview_ = std::move(preview);
    previewBody_ = new StatementPreviewBody(*preview_, previewScroll_);
    // The scroll area owns its widget and deletes the previous one, so coming here again after a
    // changed mapping replaces the old preview.
    previewScroll_->setWidget(previewBody_);
    setPhase(ImportPhase::preview);
}

void StatementImportSheet::backToMapping()
{
    // The mapping body is kept during the preview, so the columns chosen are still there on
    // return.
    if (phase_ == ImportPhase::preview && mapping_)
        setPhase(ImportPhase::mapping);
}

// Checks for an earlier import of the same file, saves, and closes the sheet on success. A failure
// leaves the sheet open on the preview.
QCoro::Task<> StatementImportSheet::import()
{
    if (phase_ != ImportPhase::preview || busy_ || !preview_ || !file_)
        co_return;
    QPointer self(this);
    state::ProviderContainer& container = container_;
    BankStatementsNotifier& statements = container.notifier(bankStatementsProvider);
    busy_ = true;
    refreshAction();
    std::optional<QString> failure;
    try {
        // The loop below looks for this file among the statements held, so they must be loaded
        // first.
        co_await statements.ensureLoaded();
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    if (!self)
        co_return;
    busy_ = false;
    // The back button still works during the wait; if the user went back to the mapping, the
    // import is dropped.
    if (phase_ != ImportPhase::preview) {
        refreshAction();
        co_return;
    }
    if (failure) {
        refreshAction();
        ui::showTransientMessage(this, QStringLiteral("Import failed: ") + *failure, ui::MessageTone::Error);
        co_return;
    }
    // A file imported before is imported again only when asked; an import of it that did
    // not finish is finished without a question.
    const QList<OperationEntry> unfinished = BankStatementImport(container).unfinished();
    const bool finishing = std::any_of(unfinished.cbegin(), unfinished.cend(),
        [&](const OperationEntry& entry) { return entry.id == file_->statementId; });
    for (const BankStatement& held : container.read(bankStatementsProvider)) {
        // Statements are matched by the file's id. When finishing is true they are all passed over
        // and no question is asked.
        if (finishing || held.id != file_->statementId)
            continue;
        refreshAction();
        const bool again = co_await ui::askToConfirm(this, QStringLiteral("Statement imported before"),
            QStringLiteral("This file was imported on ") + statementDayText(held.importDate) + u'.',
            QStringLiteral("Import again"));
        // The question leaves time to close the sheet or go back, so both are checked again along
        // with the answer.
        if (!self || !again || !self->isVisible() || self->phase_ != ImportPhase::preview)
            co_return;
        // One match is enough. Leaving here also means the loop does not step on through a list
        // that may have changed during the question.
        break;
    }
    // From here confirmClose refuses to close the sheet, until an error brings the preview back.
    setPhase(ImportPhase::saving);
    // A reference into the member, read only before the next co_await; the closure and count hold
    // copies for later.
    const StatementPreview& preview = *preview_;
    const bool csv = file_->format == BankFileFormat::csv;
    BankStatement statement = BankStatement::create(preview.closingBalance, *preview.lastDate, file_->format,
        csv ? openingBalance_ : std::nullopt, *preview.firstDate, int(preview.lines.size()));
    statement.id = file_->statementId;
    std::optional<CsvColumnMapping> mapping;
    // The mapping goes along only for a CSV with both a date and a description column; otherwise
    // none is passed.
    if (csv && mapping_ && mapping_->columns().date && mapping_->columns().description)
        mapping = mapping_->columns().toRemember();
    const int count = int(preview.lines.size());
    int newLines = 0;
    try {
        // The lines' ids come from the file's, so that importing it again rewrites them.
        auto naming = [id = statement.id, lines = preview.lines]() mutable {
            giveStatementLineIds(id, lines);
            return lines;
        };
        QList<BankTransaction> lines = co_await platform::runInBackground(std::move(naming));
        newLines = co_await statements.importStatement(std::move(statement), std::move(lines), std::move(mapping));
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    if (!self || !isVisible())
        co_return;
    if (failure) {
        // preview_ is still whole, as the closure took a copy of the lines, so "Import" can be
        // pressed again.
        setPhase(ImportPhase::preview);
        ui::showTransientMessage(this, QStringLiteral("Import failed: ") + *failure, ui::MessageTone::Error);
        co_return;
    }
    // The sheet closes right after this, so the message is shown over the parent when there is
    // one.
    QWidget* over = parentWidget() ? parentWidget() : static_cast<QWidget*>(this);
    ui::showTransientMessage(over, statementImportedText(count, newLines), ui::MessageTone::Success);
    QDialog::accept();
}

// Decides how closing goes: refused while saving, immediate while loading or after a read error,
// and by a question in the mapping and the preview.
QCoro::Task<> StatementImportSheet::confirmClose()
{
    if (phase_ == ImportPhase::saving)
        co_return;
    if (phase_ == ImportPhase::loading) {
        // The base class is named on purpose: a plain reject() would enter the override and start
        // confirmClose again.
        QDialog::reject();
        co_return;
    }
    QPointer self(this);
    const bool discard = co_await ui::askToConfirm(this, QStringLiteral("Discard import?"),
        QStringLiteral("Your column mapping and any parsed data will be lost."), QStringLiteral("Discard"),
        QStringLiteral("Continue mapping"));
    // An import may have started while the question was open, so "Discard" counts only if the
    // sheet is still shown and not saving.
    if (self && discard && self->isVisible() && self->phase_ != ImportPhase::saving)
        self->QDialog::reject();
}

// QDialog also comes here for Escape and the window's close button, so those follow the same
// rules. It returns before the question is answered, and the sheet stays open until then.
void StatementImportSheet::reject()
{
    platform::startDetached(confirmClose(), QStringLiteral("statement import close"));
}

// Shows the sheet and starts reading. The sheet deletes itself when closed, so a caller that keeps
// the pointer must guard it.
StatementImportSheet* openStatementImportSheet(state::ProviderContainer& container, const QString& path, QWidget* parent)
{
    auto* sheet = new StatementImportSheet(container, path, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    if (const QWidget* window = parent ? parent->window() : nullptr) {
        sheet->setMinimumHeight(window->height() / 2);
        // Two thirds of the window's width but at least 560, and 92% of its height: a window of
        // 900 by 1000 gives 600 by 920, one 700 wide gives 560 instead of 466.
        sheet->resize(std::max(560, window->width() * 2 / 3), window->height() * 92 / 100);
    }
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    platform::startDetached(sheet->load(), QStringLiteral("statement import load"));
    return sheet;
}

} // namespace ravelin::payables
