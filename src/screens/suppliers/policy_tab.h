#pragma once

#include "models/suppliers/supplier.h"
#include "utils/suppliers/supplier_form.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class FormField;
}

namespace ravelin::suppliers {

class RemovableChip;
class SectionCard;
class SubstitutionsSection;

// The supplier's terms: ordering policy and payment terms, online ordering, order
// process notes, the vendor aliases used in catalogue matching, the invoice reference
// patterns and, once the supplier is saved, its word substitutions. A view over the
// detail screen's form: its fields belong to the form and every change goes through an
// action of the screen; the choices and lists shown are the ones the screen sets.
class PolicyTab : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QLineEdit* moq = nullptr;
        QLineEdit* moqValue = nullptr;
        QLineEdit* leadTimeDays = nullptr;
        QLineEdit* paymentTermsNote = nullptr;
        QLineEdit* onlineOrderUrl = nullptr;
        QPlainTextEdit* orderProcessNotes = nullptr;
        QLineEdit* aliasEntry = nullptr;
        QLineEdit* patternEntry = nullptr;
    };
    struct Actions {
        std::function<void(std::optional<CasePolicy>)> casePolicy;
        std::function<void(std::optional<PaymentTermsPolicy>)> paymentTerms;
        // Reads the alias entry itself.
        std::function<void()> addAlias;
        std::function<void(const QString&)> removeAlias;
        std::function<void()> openWebsite;
        // Given a trimmed pattern that compiles.
        std::function<void(const QString&)> addPattern;
        std::function<void(const QString&)> removePattern;
        std::function<std::optional<QString>()> suggestPattern;
    };

    PolicyTab(state::ProviderContainer& container, Actions actions, QWidget* parent = nullptr);

    const Fields& fields() const { return fields_; }
    // The supplier id once saved: it brings the suggestion button and the word
    // substitutions.
    void setSupplierId(std::optional<QString> id);
    void setCasePolicy(std::optional<CasePolicy> policy);
    void setPaymentTerms(std::optional<PaymentTermsPolicy> terms);
    void setAliases(const QStringList& aliases);
    void setPatterns(const QStringList& patterns);

    // Enter in the pattern entry and "Add pattern": the entry trimmed is added when it
    // compiles as the bank matching compiles it; otherwise nothing happens and the entry
    // keeps its text.
    void tryAddPattern();
    // "Suggest pattern from invoices": a message when there is none or it is listed,
    // else the "Suggested pattern" dialog, whose "Add" adds it.
    QCoro::Task<> suggestPattern();

    QAbstractButton* caseSegment(CasePolicy policy) const;
    QComboBox* paymentTermsChoice() const { return paymentTerms_; }
    QToolButton* openWebsiteButton() const { return openWebsite_; }
    QToolButton* addAliasButton() const { return addAlias_; }
    QToolButton* addPatternButton() const { return addPattern_; }
    QToolButton* suggestButton() const { return suggest_; }
    QList<RemovableChip*> aliasChips() const;
    QList<RemovableChip*> patternChips() const;
    SubstitutionsSection* substitutions() const { return substitutions_; }
    // The check message under a number field; empty when its text can be saved.
    QString problemShown(FormText field) const;

private:
    QWidget* orderingCard();
    QWidget* onlineOrderingCard();
    QWidget* notesCard();
    QWidget* matchingCard();
    QWidget* patternsCard();
    QLineEdit* numberField(SectionCard* card, FormText field, const QString& label, bool digitsOnly);
    void fillChips(QWidget* holder, const QStringList& texts, bool fixedWidth,
        const std::function<void(const QString&)>& remove);

    state::ProviderContainer& container_;
    Actions actions_;
    Fields fields_;
    std::optional<CasePolicy> casePolicy_;
    QStringList patterns_;
    std::array<QAbstractButton*, 3> segments_{};
    QComboBox* paymentTerms_ = nullptr;
    QList<QPair<FormText, ui::FormField*>> numberFields_;
    QToolButton* openWebsite_ = nullptr;
    QWidget* aliasChips_ = nullptr;
    QToolButton* addAlias_ = nullptr;
    QWidget* patternChips_ = nullptr;
    QToolButton* addPattern_ = nullptr;
    QToolButton* suggest_ = nullptr;
    SubstitutionsSection* substitutions_ = nullptr;
};

} // namespace ravelin::suppliers
