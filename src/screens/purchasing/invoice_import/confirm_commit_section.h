#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ravelin {
class InvoiceImportSession;
struct InvoiceCommitPlan;
}

namespace ravelin::ui {
class ProgressRing;
}

namespace ravelin::purchasing {

class RecordInvoiceOffer;
class RollbackArea;

// The "Confirm & Commit" step. Before the commit: the plan line, the invoice total, for
// a PDF the finance invoice it names, the failure, the progress line and "Commit" (and
// "Give Up" for an unfinished commit). Once committed: the summary, the import report
// with "Print" (a layout asked for first), and "Close".
class ConfirmCommitSection : public QWidget {
    Q_OBJECT
public:
    // Chooses the printed layout: grouped by location, or the product × location table;
    // none when dismissed.
    using LayoutChoice = std::function<QCoro::Task<std::optional<bool>>(QWidget* parent)>;

    ConfirmCommitSection(InvoiceImportSession& session, QWidget* parent = nullptr);

    QLabel* planLine() const { return plan_; }
    QLabel* financeRow() const { return financeRow_; }
    // The payables invoice's amount, editable, and why it may be wrong.
    QLineEdit* payablesAmountField() const { return payables_; }
    QLabel* payablesWarning() const { return payablesWarning_; }
    QLabel* errorLine() const { return error_; }
    QLabel* statusLine() const { return status_; }
    QPushButton* commitButton() const { return commit_; }
    QPushButton* giveUpButton() const { return giveUp_; }
    QPushButton* printButton() const { return print_; }
    QWidget* doneView() const { return done_; }
    QLabel* newProductsLine() const { return newProducts_; }
    QPushButton* viewInvoiceButton() const { return viewInvoice_; }
    RollbackArea* rollbackArea() const { return rollback_; }
    // What says that no finance invoice is made, before and after the commit.
    RecordInvoiceOffer* recordOffer() const { return recordBefore_; }
    RecordInvoiceOffer* recordOfferAfter() const { return recordAfter_; }
    // Every row of the import report, in order.
    QStringList reportRows() const;
    void setLayoutChoice(LayoutChoice choice) { layoutChoice_ = std::move(choice); }
    void refresh();
    QCoro::Task<> printReport();

signals:
    void closeRequested();

private:
    QCoro::Task<> commit();
    QCoro::Task<> giveUp();
    void buildReport(const InvoiceCommitPlan& record);
    void viewInvoice();

    InvoiceImportSession& session_;
    QLabel* newProducts_ = nullptr;
    QPushButton* viewInvoice_ = nullptr;
    RollbackArea* rollback_ = nullptr;
    RecordInvoiceOffer* recordBefore_ = nullptr;
    RecordInvoiceOffer* recordAfter_ = nullptr;
    QWidget* before_ = nullptr;
    QLabel* plan_ = nullptr;
    QLabel* total_ = nullptr;
    QWidget* finance_ = nullptr;
    QLabel* financeRow_ = nullptr;
    QLineEdit* payables_ = nullptr;
    QLabel* payablesWarning_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* progress_ = nullptr;
    ui::ProgressRing* spinner_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* commit_ = nullptr;
    QPushButton* giveUp_ = nullptr;
    QWidget* done_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* print_ = nullptr;
    ui::ProgressRing* printing_ = nullptr;
    QVBoxLayout* report_ = nullptr;
    QList<QLabel*> reportRows_;
    bool reportBuilt_ = false;
    LayoutChoice layoutChoice_;
};

// The sheet "Print layout for Stock Received": true for "Grouped by location", false for
// "Product × location table", none when dismissed.
QCoro::Task<std::optional<bool>> askReportLayout(QWidget* parent);

} // namespace ravelin::purchasing
