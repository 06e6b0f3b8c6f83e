#pragma once

#include "screens/finance/bank/statement_preview_body.h"
#include "utils/payables/statement_columns.h"
#include "utils/payables/statement_file.h"

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::payables {

class StatementMappingBody;

enum class ImportPhase { loading, mapping, preview, saving };

// The import of one bank statement file: read off the user-interface thread, its CSV
// columns confirmed (the account it names checked against the settings), its lines
// previewed and handed to the statement import, which also remembers the CSV mapping for
// the bank's next file. Nothing is written before Import; a file imported before is
// imported again only when the user says so. Closes itself after the import and says
// how many lines the file held and how many were new to the ledger.
class StatementImportSheet : public QDialog {
    Q_OBJECT
public:
    StatementImportSheet(state::ProviderContainer& container, QString path, QWidget* parent);
    ~StatementImportSheet() override;

    // Reads the file, once, when the sheet opens.
    QCoro::Task<> load();

    ImportPhase phase() const { return phase_; }
    QString title() const;
    // The text shown in place of the body once loading failed.
    const std::optional<QString>& error() const { return error_; }
    QToolButton* leadingButton() const { return leading_; }
    ui::BusyButton* actionButton() const { return action_; }

    // Mapping: the body (rebuilt only by a new load), and "Continue →".
    StatementMappingBody* mappingBody() const { return mapping_; }
    QCoro::Task<> finishMapping();
    // Preview: the body of the last Continue (or of the OFX file), the back arrow, Import.
    StatementPreviewBody* previewBody() const { return previewBody_; }
    const std::optional<StatementPreview>& preview() const { return preview_; }
    void backToMapping();
    QCoro::Task<> import();

    // The close button and every back request: at once while loading, never while
    // saving, else after "Discard import?".
    QCoro::Task<> confirmClose();
    void reject() override;

private:
    void setPhase(ImportPhase phase);
    void showError(const QString& text);
    void enterMapping();
    void showPreview(StatementPreview preview);
    void refreshAction();

    state::ProviderContainer& container_;
    QString path_;
    ImportPhase phase_ = ImportPhase::loading;
    std::optional<QString> error_;
    std::optional<StatementFile> file_;
    std::optional<double> openingBalance_;
    std::optional<StatementPreview> preview_;
    bool busy_ = false;

    QLabel* title_ = nullptr;
    QToolButton* leading_ = nullptr;
    ui::BusyButton* action_ = nullptr;
    QStackedWidget* bodies_ = nullptr;
    QWidget* loadingBody_ = nullptr;
    QWidget* errorBody_ = nullptr;
    QLabel* errorText_ = nullptr;
    QScrollArea* mappingScroll_ = nullptr;
    StatementMappingBody* mapping_ = nullptr;
    QScrollArea* previewScroll_ = nullptr;
    StatementPreviewBody* previewBody_ = nullptr;
    QWidget* savingBody_ = nullptr;
};

// Opens the sheet for the file over the window of `parent`, at 92 % of its height (and
// down to half), window-modal; it deletes itself once closed.
StatementImportSheet* openStatementImportSheet(state::ProviderContainer& container, const QString& path, QWidget* parent);

// The text announcing an import: "45 transactions imported. 12 new, 33 already in the
// ledger."
QString statementImportedText(int lines, int newLines);

} // namespace ravelin::payables
