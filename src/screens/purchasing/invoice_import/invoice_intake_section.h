#pragma once

#include <QWidget>

class QAbstractButton;
class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::purchasing {

class InvoiceDropZone;

// The top of the wizard's first step: the choice between a file and pasted rows, the
// drop zone or the paste box with "Load as Table", and what went wrong reading.
class InvoiceIntakeSection : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceIntakeSection(InvoiceImportSession& session, QWidget* parent = nullptr);

    QAbstractButton* fileChoice() const { return fileChoice_; }
    QAbstractButton* pasteChoice() const { return pasteChoice_; }
    InvoiceDropZone* dropZone() const { return dropZone_; }
    QPlainTextEdit* pasteBox() const { return pasteBox_; }
    QPushButton* loadPastedButton() const { return loadPasted_; }
    // The failure shown, empty when none.
    QString messageText() const;
    // Opens the file picker for one invoice file.
    QFileDialog* pickFile();

private:
    void refresh();

    InvoiceImportSession& session_;
    QAbstractButton* fileChoice_ = nullptr;
    QAbstractButton* pasteChoice_ = nullptr;
    InvoiceDropZone* dropZone_ = nullptr;
    QWidget* pasteArea_ = nullptr;
    QPlainTextEdit* pasteBox_ = nullptr;
    QPushButton* loadPasted_ = nullptr;
    ui::ProgressRing* reading_ = nullptr;
    QLabel* message_ = nullptr;
};

} // namespace ravelin::purchasing
