#pragma once

#include "models/purchasing/invoice_line.h"
#include "models/suppliers/invoice_extract_result.h"

#include <QList>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::purchasing {

// The first step's AI reading of a PDF invoice: what the reading is doing or found, the
// preview of the lines read with what each is matched to (and its link and unlink
// actions), the extraction hint and the Extract button.
class InvoiceAiSection : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceAiSection(InvoiceImportSession& session, QWidget* parent = nullptr);

    QString statusText() const;
    QString failureText() const;
    QString diagnosticText() const;
    QLineEdit* hintField() const { return hint_; }
    QPushButton* extractButton() const { return extract_; }
    QTableWidget* previewTable() const { return table_; }
    // The header chips' texts, in order.
    QStringList chipTexts() const;

    // Runs the reading, saying why when it cannot.
    QCoro::Task<> extract();

private:
    void refresh();
    void rebuildPreview();

    InvoiceImportSession& session_;
    ui::ProgressRing* busy_ = nullptr;
    QLabel* tick_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* failure_ = nullptr;
    QLabel* failureText_ = nullptr;
    QLabel* diagnostic_ = nullptr;
    QWidget* preview_ = nullptr;
    QWidget* chips_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLineEdit* hint_ = nullptr;
    QPushButton* extract_ = nullptr;
    std::optional<InvoiceExtractResult> shownExtraction_;
    QList<InvoiceLine> shownLines_;
    bool shownParsing_ = false;
};

} // namespace ravelin::purchasing
