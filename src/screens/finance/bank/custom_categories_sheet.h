#pragma once

#include "models/payables/bank_custom_category.h"

#include <QDialog>
#include <QFrame>
#include <QList>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// One custom category of the sheet: its name, its group's badge, "Edit" and "Delete".
class CustomCategoryTile : public QFrame {
    Q_OBJECT
public:
    CustomCategoryTile(BankCustomCategory category, QWidget* parent = nullptr);

    const BankCustomCategory& category() const { return category_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }

signals:
    void editRequested(const BankCustomCategory& category);
    void deleteRequested(const BankCustomCategory& category);

private:
    BankCustomCategory category_;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
};

// "Custom Categories": the shop's own categories, one tile each in the list's order,
// "Add" for a new one; following the custom-category list as it changes.
class CustomCategoriesSheet : public QDialog {
    Q_OBJECT
public:
    explicit CustomCategoriesSheet(state::ProviderContainer& container, QWidget* parent = nullptr);

    QList<CustomCategoryTile*> tiles() const { return tiles_; }
    QLabel* emptyText() const { return empty_; }
    QToolButton* addButton() const { return add_; }

private:
    void redraw();
    void openEditor(std::optional<BankCustomCategory> existing);
    void askToDelete(const BankCustomCategory& category);

    state::ProviderContainer& container_;
    QToolButton* add_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* tilesLayout_ = nullptr;
    QList<CustomCategoryTile*> tiles_;
};

} // namespace ravelin::payables
