#pragma once

#include "models/suppliers/company_record.h"
#include "models/suppliers/due_diligence_check.h"
#include "models/suppliers/supplier.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

class CheckHistoryRow;
class CompanyHousePanel;
class OutcomeBanner;

// The supplier's compliance identifiers and its register checks, in four section
// cards: the company details and the Companies House lookup, the AWRS and VAT checks
// with the newest outcome of each, and every check recorded for the supplier. The fields belong to the detail
// screen's form; a check first has the detail screen write what is typed, so it checks
// the reference the store now holds.
class ComplianceTab : public QWidget {
    Q_OBJECT
public:
    // The fields, in the order the form lists them.
    struct Fields {
        QLineEdit* companyRegNumber = nullptr;
        QLineEdit* legalName = nullptr;
        QLineEdit* tradingName = nullptr;
        QPlainTextEdit* registeredAddress = nullptr; // up to three lines in sight
        QLineEdit* awrsUrn = nullptr;
        QLineEdit* vatNumber = nullptr;
    };

    // markChanged is the detail screen's: copied company details are an edit of the form.
    ComplianceTab(state::ProviderContainer& container, std::function<QCoro::Task<>()> saveFirst,
        std::function<void()> markChanged, QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    // None while the supplier has not been saved.
    void setSupplierId(std::optional<QString> id);

    QPushButton* awrsCheckButton() const { return awrsCheck_; }
    QPushButton* vatCheckButton() const { return vatCheck_; }
    QPushButton* lookupButton() const { return lookup_; }
    QString awrsHelperText() const;
    // The newest check's banner of each register; hidden while there is none.
    OutcomeBanner* awrsBanner() const { return awrsBanner_; }
    OutcomeBanner* vatBanner() const { return vatBanner_; }
    // The AWRS banner's lines one to a line; empty while it is hidden.
    QString awrsBannerText() const;
    // The rows of the check history, newest check first.
    QList<CheckHistoryRow*> historyRows() const;
    // Each history row's texts on one line.
    QStringList historyLines() const;
    // The certificate button of each history row, newest check first.
    QList<QPushButton*> certificateButtons() const;
    // Shown while there is a company to show: a lookup's, else the stored record's.
    CompanyHousePanel* companyPanel() const { return panel_; }

    QCoro::Task<> checkAwrs();
    QCoro::Task<> checkVat();
    QCoro::Task<> lookUpCompany();
    // Puts the shown company's name, number and registered office into the fields.
    void copyCompanyDetails();

private:
    QLineEdit* addField(QFormLayout* layout, const QString& label, const QString& name);
    void refresh();
    void adoptStored();
    std::optional<Supplier> supplier() const;
    QList<DueDiligenceCheck> checks() const;
    std::optional<CompanyRecord> storedCompany() const;
    std::optional<CompanyLookupResult> displayedCompany() const;
    void rebuildHistory(const QList<DueDiligenceCheck>& mine);
    void say(const QString& text);

    state::ProviderContainer& container_;
    std::function<QCoro::Task<>()> saveFirst_;
    std::function<void()> markChanged_;
    // A lookup made before the supplier was saved: shown, never stored.
    std::optional<CompanyLookupResult> displayOnly_;
    std::optional<QString> supplierId_;
    bool awrsRunning_ = false;
    bool vatRunning_ = false;
    bool lookupRunning_ = false;
    Fields fields_;
    QLabel* awrsHelper_ = nullptr;
    QLabel* awrsNote_ = nullptr;
    QLabel* vatNote_ = nullptr;
    QLabel* awrsUnsaved_ = nullptr;
    QLabel* vatUnsaved_ = nullptr;
    OutcomeBanner* awrsBanner_ = nullptr;
    OutcomeBanner* vatBanner_ = nullptr;
    CompanyHousePanel* panel_ = nullptr;
    QLabel* noChecks_ = nullptr;
    QWidget* history_ = nullptr;
    // The rows, one per check in the order shown: rebuilt when the checks listed change,
    // else each given its check again, as a certificate may have been added to it.
    QList<CheckHistoryRow*> rows_;
    QPushButton* awrsCheck_ = nullptr;
    QPushButton* vatCheck_ = nullptr;
    QPushButton* lookup_ = nullptr;
};

} // namespace ravelin::suppliers
