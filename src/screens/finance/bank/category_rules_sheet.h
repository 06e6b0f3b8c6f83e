#pragma once

#include "models/payables/bank_category_rule.h"
#include "utils/payables/rules_listing.h"

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// One rule of the sheet: its pattern, its match type (with the supplier it names, when
// the supplier list has it), its category chip, "Edit rule" and "Delete rule".
class RuleTile : public QFrame {
    Q_OBJECT
public:
    RuleTile(state::ProviderContainer& container, BankCategoryRule rule, QWidget* parent = nullptr);

    const BankCategoryRule& rule() const { return rule_; }
    QLabel* subtitle() const { return subtitle_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }

signals:
    void editRequested(const BankCategoryRule& rule);
    void deleteRequested(const BankCategoryRule& rule);

private:
    BankCategoryRule rule_;
    QLabel* subtitle_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
};

// "Auto-assign Rules": the rules, searched by pattern and sorted, following the rule
// list; "Add Rule", and each rule's edit and delete.
class CategoryRulesSheet : public QDialog {
    Q_OBJECT
public:
    explicit CategoryRulesSheet(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QComboBox* sortField() const { return sort_; }
    QToolButton* addButton() const { return add_; }
    QLabel* emptyText() const { return empty_; }
    QList<RuleTile*> tiles() const { return tiles_; }
    // The patterns of the tiles shown, in order.
    QStringList shownPatterns() const;

private:
    // Makes a tile for every rule, as the rule or supplier list changes.
    void rebuild();
    // Shows the tiles the search keeps, in the order chosen, making none.
    void redraw();
    void openEditor(std::optional<BankCategoryRule> existing);
    void askToDelete(const BankCategoryRule& rule);

    state::ProviderContainer& container_;
    QLineEdit* search_ = nullptr;
    QComboBox* sort_ = nullptr;
    QToolButton* add_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* tilesLayout_ = nullptr;
    QList<RuleTile*> tiles_; // shown, in order
    QHash<QString, RuleTile*> tileOf_; // every rule's, by id
};

} // namespace ravelin::payables
