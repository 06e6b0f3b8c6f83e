#pragma once

#include "models/payables/category_selection.h"
#include "utils/payables/category_sections.h"

#include <QHash>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// The categories a line or rule can take, in sections by group (categorySections), the
// custom categories from the live custom-category list among them. A tap on a row calls
// the change action with its selection; the owner gives the picker the new selection
// back (setSelection). The section of the other way's money is collapsible: it starts
// open when the selection lies in it, and keeps what the user made of it for as long as
// the picker lives. "Add category…" at the foot adds a custom category and selects it.
class GroupedCategoryPicker : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(const CategorySelection&)>;

    GroupedCategoryPicker(state::ProviderContainer& container, CategorySelection selection,
        std::optional<MoneyDirection> direction, Change onChange, QWidget* parent = nullptr);

    void setSelection(const CategorySelection& selection);
    const QList<CategorySection>& sections() const { return sections_; }
    // The section headers as shown, in order ("INCOME", …).
    QStringList headers() const;
    // The labels of the rows shown, in order, and of those marked.
    QStringList shownRows() const;
    QStringList markedRows() const;
    // Whether the collapsible section of that title ("Income", "Expense") is open.
    bool isOpen(const QString& title) const;
    void toggleSection(const QString& title);
    // Taps the shown row with the label.
    void tapRow(const QString& label);
    QPushButton* addCategoryButton() const { return addCategory_; }

private:
    void redraw();
    QCoro::Task<> addCategory();
    static QString memoryKey(const QString& title) { return QStringLiteral("cat-accordion-") + title; }

    state::ProviderContainer& container_;
    CategorySelection selection_;
    std::optional<MoneyDirection> direction_;
    Change onChange_;
    QList<CategorySection> sections_;
    QHash<QString, bool> opened_;
    QVBoxLayout* body_ = nullptr;
    QWidget* rowsHolder_ = nullptr;
    QList<QPushButton*> headers_;
    QList<QRadioButton*> rows_;
    QPushButton* addCategory_ = nullptr;
};

} // namespace ravelin::payables
