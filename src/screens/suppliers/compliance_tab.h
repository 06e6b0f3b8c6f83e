#pragma once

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
class QListWidget;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

// The supplier's compliance identifiers and its register checks: the company details
// and the Companies House lookup, the AWRS and VAT checks with the newest outcome of
// each, and every check recorded for the supplier. The fields belong to the detail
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
        QLineEdit* registeredAddress = nullptr;
        QLineEdit* awrsUrn = nullptr;
        QLineEdit* vatNumber = nullptr;
    };

    ComplianceTab(state::ProviderContainer& container, std::function<QCoro::Task<>()> saveFirst, QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    // None while the supplier has not been saved.
    void setSupplierId(std::optional<QString> id);

    QPushButton* awrsCheckButton() const { return awrsCheck_; }
    QPushButton* vatCheckButton() const { return vatCheck_; }
    QPushButton* lookupButton() const { return lookup_; }
    QString awrsHelperText() const;
    QString awrsBannerText() const;
    QString vatBannerText() const;
    QStringList historyLines() const;

    QCoro::Task<> checkAwrs();
    QCoro::Task<> checkVat();
    QCoro::Task<> lookUpCompany();

private:
    QLineEdit* addField(QFormLayout* layout, const QString& label, const QString& name);
    void refresh();
    void adoptStored();
    std::optional<Supplier> supplier() const;
    QList<DueDiligenceCheck> checks() const;
    void say(const QString& text);

    state::ProviderContainer& container_;
    std::function<QCoro::Task<>()> saveFirst_;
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
    QLabel* awrsBanner_ = nullptr;
    QLabel* vatBanner_ = nullptr;
    QLabel* company_ = nullptr;
    QLabel* noChecks_ = nullptr;
    QListWidget* history_ = nullptr;
    QPushButton* awrsCheck_ = nullptr;
    QPushButton* vatCheck_ = nullptr;
    QPushButton* lookup_ = nullptr;
};

} // namespace ravelin::suppliers
