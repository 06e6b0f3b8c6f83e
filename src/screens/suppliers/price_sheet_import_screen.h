#pragma once

#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_parsing_template.h"
#include "providers/suppliers/price_sheet_import.h"
#include "screens/suppliers/price_sheet_mapping_widgets.h"
#include "services/suppliers/price_list_reader.h"
#include "utils/suppliers/price_sheet_sources.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// The full-page import of one supplier's price list: a new list without a price-list
// id, a re-import of that entry with one. The list is loaded from a file or pasted
// text, read by columns, a PDF's fixed columns, labelled sample lines or the AI
// reader, previewed, and imported into the catalogue. Nothing is stored before the
// import, which remembers the layout for the supplier's next list.
class PriceSheetImportScreen : public QDialog {
    Q_OBJECT
public:
    enum class Mode { structured, pdf, pasteText };
    enum class PdfStrategy { columns, sample, llm };

    PriceSheetImportScreen(state::ProviderContainer& container, Supplier supplier, std::optional<QString> priceListId,
        QWidget* parent);
    ~PriceSheetImportScreen() override;

    // Opens the page over the parent's window; true once an import was done.
    static QCoro::Task<bool> run(state::ProviderContainer& container, Supplier supplier,
        std::optional<QString> priceListId, QWidget* parent);

    // What the page starts with: the supplier's layout, and the re-imported entry's file.
    QCoro::Task<> start();
    QCoro::Task<> loadFile(QString fileName, QByteArray bytes);
    QCoro::Task<> loadPastedText();
    QCoro::Task<> preview();
    QCoro::Task<> importPreviewed();

    void chooseMode(Mode mode);
    void chooseStrategy(PdfStrategy strategy);
    // Reads the sheet of the loaded workbook on the thread pool.
    QCoro::Task<> chooseSheet(QString sheet);
    void splitSegments();
    void generatePatterns();
    SupplierParsingTemplate buildTemplate() const;

    const std::optional<QString>& priceListId() const { return priceListId_; }
    std::optional<Mode> mode() const { return mode_; }
    PdfStrategy strategy() const { return strategy_; }
    const std::optional<QString>& errorText() const { return error_; }
    const std::optional<PriceSheetParseResult>& result() const { return result_; }
    const QList<QStringList>& previewRows() const { return previewRows_; }
    const QStringList& sheetNames() const { return sheetNames_; }
    const std::optional<QList<qint64>>& boundaries() const { return boundaries_; }
    const std::optional<QStringList>& assignments() const { return assignments_; }
    const QList<LabelledSegment>& segments() const { return segments_; }
    void setSegments(QList<LabelledSegment> segments);
    const std::optional<QString>& rowPattern() const { return rowPattern_; }
    const std::optional<QString>& fileName() const { return fileName_; }
    bool imported() const { return imported_; }

    QPlainTextEdit* pasteInput() const { return paste_; }
    QPlainTextEdit* sampleInput() const { return sampleLines_; }
    QPlainTextEdit* hintInput() const { return hint_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* previewButton() const { return preview_; }
    QComboBox* sheetChoice() const { return sheet_; }
    QComboBox* pdfHeaderRowsChoice() const { return pdfHeaderRows_; }
    ColumnMapper* columnMapper() const;
    ColumnFieldAssignmentEditor* assignmentEditor() const;
    ParseResultPreview* resultPreview() const;
    QLabel* unfinishedNote() const { return unfinished_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QCoro::Task<PriceSheetParseResult> parsePdf(QStringList pageTexts, SupplierParsingTemplate parsingTemplate);
    // The loaded table's rows (the file's, when it could not be read) by the template, on
    // the pool, which first frees the result they replace.
    QCoro::Task<PriceSheetParseResult> mapRows(SupplierParsingTemplate parsingTemplate, QList<SupplierProduct> replaced);
    // The rows of a table just read are mapped at once by the layout the page holds, so
    // that a preview by that layout finds them mapped or under way; let go as the table
    // is, or when a preview asks for another layout. A mapping the pool started right
    // after reading is taken when it is by that layout, and let go otherwise.
    struct MappingAhead {
        SupplierParsingTemplate parsingTemplate;
        QCoro::Task<PriceSheetParseResult> mapping;
    };
    void mapAhead(std::optional<MappingAhead> started = std::nullopt);
    void letAheadGo();
    QCoro::Task<> pickFile();
    QCoro::Task<> loadPath(QString path);
    QCoro::Task<> finishImport(PriceSheetImportOutcome outcome);
    QCoro::Task<> finishUnfinished();
    void applyTemplate(const SupplierParsingTemplate& t);
    // Let the loaded table, or the previewed rows, go.
    void releaseTable();
    void dropResult();
    // The previewed rows, and the loaded table with them, taken off the page for a step
    // that replaces them. The step frees them on its own pool thread before it reads:
    // freed by another thread meanwhile, they would contend with its reading for the
    // heap it allocates from.
    struct Replaced {
        QList<SupplierProduct> products;
        QList<QStringList> rows;
    };
    QList<SupplierProduct> takeResult();
    Replaced takeLoaded();
    // With no column picked yet, the columns a header row names and the rows above it
    // and it to skip.
    void takeHeaderColumns(const QList<QStringList>& rows);
    void takePdfHeaderColumns(const QStringList& pages);
    void setField(const QString& key, std::optional<qint64> column);
    // The preview of results, made hidden on the page the first time it is needed.
    ParseResultPreview* previewSkeleton();
    QString tempPriceListId() const { return QStringLiteral("preview_") + supplier_.id; }
    void redraw();

    state::ProviderContainer& container_;
    std::shared_ptr<platform::ValueReleaser> releaser_;
    Supplier supplier_;
    std::optional<QString> priceListId_;
    PriceSheetImporter importer_;

    std::optional<Mode> mode_;
    bool busy_ = false;
    std::optional<QString> error_;
    PriceListReadProgress progress_;
    std::optional<QString> fileName_;
    std::optional<QByteArray> bytes_;
    bool isPdf_ = false;
    bool dragging_ = false;
    std::optional<QStringList> pageTexts_;
    qint64 headerRows_ = 1;
    ColumnMapper::Columns columns_;
    QStringList sheetNames_;
    std::optional<QString> chosenSheet_;
    // Every row of the loaded CSV or sheet, read once when it was loaded: a preview maps
    // these; none when the read failed, and then a preview reads the file itself.
    std::optional<PriceSheetTable> table_;
    std::optional<MappingAhead> ahead_;
    QList<QStringList> previewRows_;
    // What the column mapper on the page was made from, so that a redraw that changes
    // none of it (the same file loaded again among them) keeps the mapper rather than
    // laying out its pickers again.
    struct MapperInputs {
        QList<QStringList> rows;
        qint64 headerRows = 0;
        ColumnMapper::Columns columns;

        bool sameAs(const QList<QStringList>& r, qint64 h, const ColumnMapper::Columns& c) const
        {
            return headerRows == h && columns == c && rows == r;
        }
    };
    std::optional<MapperInputs> mapperInputs_;
    PdfStrategy strategy_ = PdfStrategy::columns;
    std::optional<QList<qint64>> boundaries_;
    std::optional<QStringList> assignments_;
    QList<LabelledSegment> segments_;
    std::optional<QMap<QString, QString>> fieldPatterns_;
    std::optional<QString> rowPattern_;
    std::optional<PriceSheetParseResult> result_;
    // Counts each change of the result, and the count the preview on the page shows, so
    // that a redraw keeps a preview still true.
    int resultVersion_ = 0;
    int shownResult_ = 0;
    // The import asked for and not yet done: asked again, it is carried on, not redone.
    std::optional<PriceSheetImportPlan> plan_;
    bool imported_ = false;

    QButtonGroup* modes_ = nullptr;
    QButtonGroup* strategies_ = nullptr;
    QWidget* strategyRow_ = nullptr;
    QWidget* pasteSection_ = nullptr;
    QPlainTextEdit* paste_ = nullptr;
    QPushButton* loadColumns_ = nullptr;
    QLabel* pastedColumns_ = nullptr;
    QPushButton* dropZone_ = nullptr;
    QLabel* busyLine_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* progressNote_ = nullptr;
    QLabel* errorBanner_ = nullptr;
    QLabel* unfinished_ = nullptr;
    QWidget* unfinishedRow_ = nullptr;
    QWidget* sheetRow_ = nullptr;
    QComboBox* sheet_ = nullptr;
    QWidget* mappingSection_ = nullptr;
    QWidget* extractedSection_ = nullptr;
    QPlainTextEdit* extracted_ = nullptr;
    QWidget* assignmentSection_ = nullptr;
    QComboBox* pdfHeaderRows_ = nullptr;
    QWidget* sampleSection_ = nullptr;
    QPlainTextEdit* sampleLines_ = nullptr;
    QWidget* labellerSlot_ = nullptr;
    QPushButton* generate_ = nullptr;
    QWidget* hintSection_ = nullptr;
    QPlainTextEdit* hint_ = nullptr;
    QWidget* actions_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* import_ = nullptr;
    QWidget* resultSlot_ = nullptr;
    ParseResultPreview* resultPreview_ = nullptr;
    QWidget* mapperSlot_ = nullptr;
    QWidget* assignmentSlot_ = nullptr;
};

} // namespace ravelin::suppliers
