#pragma once

#include "utils/suppliers/due_diligence_register.h"

#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
} // namespace ravelin::state

namespace ravelin::suppliers {

class DueDiligenceRowDelegate;
class DueDiligenceRowModel;

// The supplier due-diligence register: a row per stock supplier with its AWRS, VAT and
// Companies House standing and next review, filters, checks of one supplier or of all
// of them (one after another, with Stop), certificates, the register as PDF or CSV and
// the weekly reminder's address.
class DueDiligenceScreen : public QWidget {
    Q_OBJECT
public:
    explicit DueDiligenceScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Runs the supplier's checks one after another and says what they found. A failure
    // of a check is shown and passed on.
    QCoro::Task<> checkOne(QString supplierId);
    // Checks every supplier with a reference, one after another, until done, stopped or
    // a failure, and says which; a supplier already being checked from its row is left
    // to that run and not counted.
    QCoro::Task<> checkAll();
    // Ends check-all after the supplier in progress.
    void requestStop();
    // Opens the check's stored certificate, or makes it again when there is none.
    QCoro::Task<> openCertificate(DueDiligenceCheck check);
    QCoro::Task<> exportRegister();
    QCoro::Task<> exportRegisterCsv();
    QCoro::Task<> editReminderEmail();
    void selectFilter(RegisterFilter filter);

    QListView* list() const { return list_; }
    DueDiligenceRowModel* rows() const { return model_; }
    DueDiligenceRowDelegate* rowDelegate() const { return delegate_; }
    QLabel* banner() const { return banner_; }
    QPushButton* chip(RegisterFilter filter) const { return chips_[std::size_t(filter)]; }
    QToolButton* checkAllButton() const { return checkAll_; }
    QPushButton* stopButton() const { return stop_; }
    QLabel* progress() const { return progress_; }
    QToolButton* pdfButton() const { return pdf_; }
    QToolButton* csvButton() const { return csv_; }
    QToolButton* reminderButton() const { return reminder_; }
    // The page shown: the list, "Nothing matches this filter." or the empty register.
    QWidget* shownPage() const;

private:
    // checkOne's work: whether it checked the supplier (not when it was being checked
    // already or had nothing to check).
    QCoro::Task<bool> runChecks(QString supplierId);
    QWidget* buildHeader();
    QWidget* buildListPage();
    void refresh();
    void setBusy(const QString& supplierId, bool busy);
    void showCertificates(const QString& supplierId, const QPoint& at);
    void openSupplier(const QString& supplierId);
    std::optional<SupplierCompliance> entryOf(const QString& supplierId) const;
    void say(const QString& text, std::optional<StatusTone> tone = std::nullopt);

    state::ProviderContainer& container_;
    QList<SupplierCompliance> entries_;
    RegisterFilter filter_ = RegisterFilter::all;
    QSet<QString> busy_;
    bool checkAllRunning_ = false;
    bool stopRequested_ = false;
    qsizetype done_ = 0;
    qsizetype total_ = 0;
    // The suppliers check-all itself checked.
    qsizetype checked_ = 0;

    QStackedWidget* pages_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QWidget* listPage_ = nullptr;
    QStackedWidget* listOrNothing_ = nullptr;
    QLabel* nothing_ = nullptr;
    QLabel* banner_ = nullptr;
    std::array<QPushButton*, 4> chips_{};
    QListView* list_ = nullptr;
    DueDiligenceRowModel* model_ = nullptr;
    DueDiligenceRowDelegate* delegate_ = nullptr;
    QToolButton* checkAll_ = nullptr;
    QPushButton* stop_ = nullptr;
    QLabel* progress_ = nullptr;
    QToolButton* pdf_ = nullptr;
    QToolButton* csv_ = nullptr;
    QToolButton* reminder_ = nullptr;
};

} // namespace ravelin::suppliers
