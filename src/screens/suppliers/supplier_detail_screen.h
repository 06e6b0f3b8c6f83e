#pragma once

#include "models/suppliers/supplier.h"
#include "utils/suppliers/supplier_form.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;

namespace ravelin {
class SupplierPayables;
}
namespace ravelin::navigation {
class Router;
}
namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::suppliers {

class BrandsPricesTab;
class ComplianceTab;
class ContactsTab;
class PolicyTab;

// The tab the supplier detail screen opens on.
enum class SupplierTab { contacts, compliance };

// Creates and edits one supplier. Every change is saved 700 ms after the last edit
// and when the screen goes: the whole form, written as the fields that differ from
// what this screen last loaded or saved, so other devices' changes of other fields
// survive. "Saved" shows once the store has the write (never for a new supplier before
// its first write); a failed write shows
// "Not saved: " and the error and stays unsaved. A service supplier's invoice
// reference patterns become bank rules, rewritten only when they or its expense type
// change (keeping when each was first made); the rule of a pattern taken away is
// deleted. A supplier that is not (or no longer) in the list is never saved.
class SupplierDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAutoSaveMs = 700;

    SupplierDetailScreen(state::ProviderContainer& container, navigation::Router& router, std::optional<QString> id,
        QString tabId, SupplierTab opening, QWidget* parent = nullptr);
    ~SupplierDetailScreen() override;

    const QString& supplierId() const { return supplierId_; }
    bool isNew() const { return isNew_; }
    bool isDirty() const { return dirty_; }
    bool isMissing() const { return missing_; }
    QString title() const;
    QString saveIndicatorText() const;
    QTabWidget* tabs() const { return tabs_; }
    // The tabs' titles as they read.
    QStringList tabTitles() const;
    // The price-list standing the Brands & Prices tab's mark tells; empty without one.
    QString brandsTabToolTip() const;
    QString complianceTabToolTip() const;

    QLineEdit* field(FormText field) const { return lines_[std::size_t(field)]; }
    QCheckBox* serviceSwitch() const { return service_; }
    QComboBox* expenseChoice() const { return expense_; }
    QLineEdit* brandInput() const;
    ContactsTab* contactsTab() const { return contacts_; }
    PolicyTab* policyTab() const { return policy_; }
    const SupplierForm& form() const { return form_; }

    // The form's actions, as its controls call them.
    void addBrand();
    // Asks the label of a price list chosen to attach, offering the file's name, and adds
    // the entry.
    void askPriceListLabel(const QString& path);
    void removeBrand(const QString& brand);
    void addPattern(const QString& pattern);
    void removePattern(const QString& pattern);
    // Adds the alias entry's text, trimmed, unless it is blank or listed.
    void addVendorAlias();
    void removeVendorAlias(const QString& alias);
    // The suggested invoice reference pattern from this supplier's invoices and the bank
    // payment lines; none while the supplier is new or the data does not show one.
    std::optional<QString> suggestPattern() const;
    void openOrderWebsite();
    void openPriceList(const QString& path);
    void showHelp();

    // Saves the form now when it is valid; waits for the write.
    QCoro::Task<> persist();
    // The close guard's answer: a form that is valid is saved first; one that cannot be
    // saved asks before its edits go.
    QCoro::Task<bool> mayClose();
    // Writes a pending edit now and waits until no save is running.
    QCoro::Task<> savePending();
    ComplianceTab* complianceTab() const { return compliance_; }

signals:
    void saveEnded();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void load(const Supplier& supplier);
    QCoro::Task<> awaitSupplier();
    void showMissing();
    void build();
    // Takes an input of a tab into the form: each change of it is an edit.
    void ownField(FormText field, QLineEdit* edit);
    QWidget* buildContacts();
    QWidget* buildPolicy();
    QWidget* buildBrands();
    QWidget* buildCompliance();
    void shareSupplierId();
    QWidget* savedFirst(const QString& text);
    // The Stock or the Purchase Orders tab, as the area that keeps the orders makes them.
    QWidget* buildBuying(bool stock);
    // Opens the price-sheet import over this screen (a new sheet, or a re-import into the
    // entry of priceListId) and takes the stored price lists back once it closes.
    QCoro::Task<> openImportScreen(std::optional<QString> priceListId);
    void rebuildTabs(int current);
    void refreshTabMarks();
    void markDirty();
    void readForm();
    void refreshHeader();
    void refreshLists();
    std::optional<Supplier> stored() const;
    std::shared_ptr<const SupplierPayables> payables() const;

    state::ProviderContainer& container_;
    navigation::Router& router_;
    QString supplierId_;
    QString tabId_;
    SupplierTab opening_;
    bool isNew_ = false;
    bool missing_ = false;
    bool loading_ = true;
    bool dirty_ = false;
    bool saving_ = false;
    bool saveAgain_ = false;
    // Whether the tabs shown were made for a supplier not yet saved.
    bool tabsLocked_ = false;
    int edits_ = 0;
    std::optional<QString> failure_;
    // What the store held after this screen's last load or save, and what its bank
    // rules were last written from.
    std::optional<Supplier> baseline_;
    std::optional<Supplier> rulesBaseline_;
    SupplierForm form_;
    QTimer autoSave_;

    QStackedWidget* pages_ = nullptr;
    QLabel* missingText_ = nullptr;
    ui::PageHeader* header_ = nullptr;
    QLabel* indicator_ = nullptr;
    std::array<QLineEdit*, kFormTextCount> lines_{};
    QPointer<QPlainTextEdit> address_; // the compliance tab's, when the supplier has one
    QPlainTextEdit* notes_ = nullptr;
    QCheckBox* service_ = nullptr;
    QComboBox* expense_ = nullptr;
    BrandsPricesTab* brandsTab_ = nullptr;
    ContactsTab* contacts_ = nullptr;
    PolicyTab* policy_ = nullptr;
    ComplianceTab* compliance_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::array<QWidget*, 8> tabPages_{};
};

} // namespace ravelin::suppliers
