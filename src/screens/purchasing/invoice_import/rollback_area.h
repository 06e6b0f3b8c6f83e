#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace ravelin {
class InvoiceImportSession;
struct InvoiceCommitPlan;
}

namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::purchasing {

// The foot of the import report: "Roll Back This Import" (asked first), the rollback's
// progress, its error under the button, and once done "Import rolled back." with what
// it left in place.
class RollbackArea : public QWidget {
    Q_OBJECT
public:
    // Asks "Roll Back Import?" with the record's lines; true for "Roll Back".
    using Confirm = std::function<QCoro::Task<bool>(QWidget* parent, QStringList lines)>;

    RollbackArea(InvoiceImportSession& session, QWidget* parent = nullptr);

    QPushButton* rollbackButton() const { return button_; }
    QLabel* noteLine() const { return note_; }
    QLabel* statusLine() const { return status_; }
    QLabel* errorLine() const { return error_; }
    QLabel* doneLine() const { return done_; }
    QLabel* keptLines() const { return kept_; }
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    void refresh();
    QCoro::Task<> confirmAndRollback();

private:
    InvoiceImportSession& session_;
    Confirm confirm_;
    QWidget* offer_ = nullptr;
    QWidget* running_ = nullptr;
    ui::ProgressRing* spinner_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* button_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* done_ = nullptr;
    QLabel* kept_ = nullptr;
};

// The confirmation of a rollback: "Roll Back Import?", the lines, "This cannot be
// undone.", "Cancel" and "Roll Back"; closed any other way it is Cancel.
QCoro::Task<bool> askRollBack(QWidget* parent, QStringList lines);

} // namespace ravelin::purchasing
