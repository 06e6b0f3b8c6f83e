#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::purchasing {

// Said on the last step when the import makes no finance invoice (it was not read from
// a PDF): that nothing is recorded in Invoices, and "Record Invoice…", which opens the
// register's new-invoice sheet filled from the import (stored only when saved there).
// Before the commit it speaks of what the import will do, after it of what it did.
class RecordInvoiceOffer : public QWidget {
    Q_OBJECT
public:
    RecordInvoiceOffer(InvoiceImportSession& session, bool afterCommit, QWidget* parent = nullptr);

    QLabel* note() const { return note_; }
    QPushButton* recordButton() const { return record_; }
    void refresh();
    // Opens the sheet over the window, when the register has one.
    void record();

private:
    InvoiceImportSession& session_;
    bool afterCommit_ = false;
    QLabel* note_ = nullptr;
    QPushButton* record_ = nullptr;
};

} // namespace ravelin::purchasing
