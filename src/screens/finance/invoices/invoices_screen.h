#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "models/payables/invoice_selection.h"
#include "utils/payables/invoice_list_filter.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::payables {

class InvoiceListView;
struct BulkPaymentDetails;

// The lists one rebuild of the invoices screen derives: the three tabs after the
// filters, and the counts the bars show.
struct InvoiceTabs {
    InvoiceSelection outstanding;
    InvoiceSelection overdue;
    InvoiceSelection paid;
    int modeRecords = 0;
    int missingPdf = 0;
    int missingBankLink = 0;
};

// "/finance/invoices": the supplier invoices or the expense receipts in three tabs
// (outstanding, overdue, paid), narrowed by search, first letter, invoice dates and a
// missing PDF; several can be selected to pay (supplier invoices) or delete at once.
// The bulk controls act on the selected records the filters leave shown, which they
// count; selected records hidden by the filters stay selected and untouched. It opens
// the invoice sheet, the aged payables report and the historic import as pages.
class FinanceInvoicesScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { outstandingTab, overdueTab, paidTab };

    explicit FinanceInvoicesScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    InvoiceType mode() const { return mode_; }
    void setMode(InvoiceType mode);
    void setSearch(const QString& text);
    // The alphabet bar's handler: a new letter is set; the current one or "" clears it.
    void chooseLetter(const QString& letter);
    void setFromDate(std::optional<QDate> day);
    void setToDate(std::optional<QDate> day);
    void toggleMissingPdfOnly();
    void toggleSelectMode();
    void selectAll();
    void deselectAll();
    void setSelected(const QString& invoiceId, bool selected);

    const InvoiceTabs& tabs() const { return tabs_; }
    const QSet<QString>& selectedIds() const { return selected_; }
    bool selectMode() const { return selectMode_; }
    // The selected ids of records the filters leave shown: what the bulk controls act on.
    QStringList visibleSelectedIds() const;

    // Asks for the payment details, then pays the shown selected records.
    void paySelected();
    QCoro::Task<> payVisibleSelected(BulkPaymentDetails details);
    // Asks to confirm, then deletes the shown selected records with their payments.
    void deleteSelected();
    QCoro::Task<> deleteVisibleSelected();

    QWidget* openAgingReport();
    QWidget* openImport();

    QTabBar* tabBar() const { return tabBar_; }
    InvoiceListView* tabList(Tab tab) const { return lists_[tab]; }
    QPushButton* modeButton(InvoiceType type) const { return modeButtons_[int(type)]; }
    QLabel* summaryBanner() const { return summary_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* letterButton(int index) const { return letters_[size_t(index)]; }
    QWidget* managementBar() const { return management_; }
    QToolButton* fromChip() const { return from_; }
    QToolButton* toChip() const { return to_; }
    QToolButton* missingPdfChip() const { return missingPdf_; }
    QToolButton* selectModeButton() const { return selectModeButton_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QLabel* selectedCountLabel() const { return selectedCount_; }
    ui::BusyButton* payButton() const { return pay_; }
    ui::BusyButton* deleteButton() const { return delete_; }
    QPushButton* newButton() const { return new_; }
    QLabel* missingBankLinkBanner() const { return missingBank_; }
    QToolButton* agingButton() const { return aging_; }
    QToolButton* importButton() const { return import_; }

private:
    // The mode's lists and counts, worked out when the invoice list, the bank settings,
    // the balances or the mode change.
    void rederive();
    // The filters over them, the tabs and the bars, on every change.
    void rebuild();
    void redrawBars();
    QWidget* buildListPage();
    QWidget* buildManagementBar(QWidget* parent);
    void pushPage(QWidget* page);
    void popPage(QWidget* page);
    void openInvoice(const QString& invoiceId);
    void askToDeleteOne(const QString& invoiceId);
    void attachDroppedPdf(const QString& invoiceId, const QString& path);
    InvoiceListFilter filter() const;
    QSet<QString> visibleIds() const;
    bool allVisibleSelected() const;

    state::ProviderContainer& container_;
    InvoiceType mode_ = InvoiceType::supplierInvoice;
    QString searchText_;
    QString letter_;
    bool selectMode_ = false;
    QSet<QString> selected_;
    std::optional<QDate> fromDate_;
    std::optional<QDate> toDate_;
    bool missingPdfOnly_ = false;
    bool deleting_ = false;
    bool paying_ = false;
    struct ModeLists {
        QDateTime now;
        InvoiceSelection outstanding;
        InvoiceSelection overdue;
        InvoiceSelection paid;
        QSet<QChar> initials;
        QHash<QString, qint64> owed;
        qint64 totalOutstanding = 0;
    };
    ModeLists derived_;
    InvoiceTabs tabs_;
    InvoiceSearchTexts searchTexts_;
    QList<Invoice> textsOf_;

    QStackedWidget* pages_ = nullptr;
    QWidget* listPage_ = nullptr;
    QTabBar* tabBar_ = nullptr;
    QStackedWidget* tabPages_ = nullptr;
    std::array<InvoiceListView*, 3> lists_{};
    std::array<QPushButton*, 2> modeButtons_{};
    QButtonGroup* modeGroup_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* summaryRow_ = nullptr;
    QWidget* filters_ = nullptr;
    QLineEdit* search_ = nullptr;
    std::array<QToolButton*, 27> letters_{};
    QWidget* management_ = nullptr;
    QToolButton* from_ = nullptr;
    QToolButton* clearFrom_ = nullptr;
    QToolButton* to_ = nullptr;
    QToolButton* clearTo_ = nullptr;
    QToolButton* missingPdf_ = nullptr;
    QToolButton* selectModeButton_ = nullptr;
    QWidget* selectionRow_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QLabel* selectedCount_ = nullptr;
    ui::BusyButton* pay_ = nullptr;
    ui::BusyButton* delete_ = nullptr;
    QPushButton* new_ = nullptr;
    QLabel* missingBank_ = nullptr;
    QToolButton* aging_ = nullptr;
    QToolButton* import_ = nullptr;
};

} // namespace ravelin::payables
