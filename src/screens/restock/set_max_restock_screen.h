#pragma once

#include "screens/restock/max_item_list.h"
#include "utils/stock/max_items.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

// The bulk editor of every product's Min Stock, Max Normal and Max Christmas and its
// "validated" mark, saved to the online store's product metafields in one save. Its
// tab asks before it closes with unsaved changes.
class SetMaxRestockScreen : public QWidget {
    Q_OBJECT
public:
    SetMaxRestockScreen(state::ProviderContainer& container, QString tabId, QWidget* parent = nullptr);
    ~SetMaxRestockScreen() override;

    const QList<MaxItem>& items() const { return items_; }
    const MaxFilters& filters() const { return filters_; }
    int changedCount() const { return changed_; }
    bool isSaving() const { return saving_; }

    QLineEdit* searchField() const { return search_; }
    QComboBox* typeFilter() const { return types_; }
    QToolButton* maxNotSetChip() const { return maxNotSet_; }
    QComboBox* sortChoice() const { return sort_; }
    QComboBox* groupChoice() const { return group_; }
    QPushButton* saveButton() const { return save_; }
    QToolButton* helpButton() const { return help_; }
    QListView* view() const { return view_; }
    MaxItemModel* model() const { return model_; }
    // The list area's text while it shows no rows (loading, error, no match).
    QString listText() const;

    // A part of a product's row tapped.
    void edit(int item, MaxPart part);
    QCoro::Task<> save();
    void showHelp();
    // The close guard's question; true when the tab may close.
    QCoro::Task<bool> mayClose();

private:
    void build();
    void takeCatalogue(const Catalogue& catalogue);
    void rebuild();
    void redrawSave();
    void recount();

    state::ProviderContainer& container_;
    QString tabId_;
    QList<MaxItem> items_;
    std::unique_ptr<MaxItemIndex> index_;
    bool initialised_ = false;
    MaxFilters filters_;
    // The filters of the rows the model shows, while they stand for the current items.
    std::optional<MaxFilters> shownFor_;
    bool saving_ = false;
    int changed_ = 0;

    QLineEdit* search_ = nullptr;
    QComboBox* types_ = nullptr;
    QToolButton* maxNotSet_ = nullptr;
    QComboBox* sort_ = nullptr;
    QComboBox* group_ = nullptr;
    QPushButton* save_ = nullptr;
    QWidget* savingRing_ = nullptr;
    QToolButton* help_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* message_ = nullptr;
    QListView* view_ = nullptr;
    MaxItemModel* model_ = nullptr;
    MaxItemDelegate* delegate_ = nullptr;
};

} // namespace ravelin::restock
