#pragma once

#include "models/online_store/shopify_location.h"
#include "models/stock/suggested_item.h"
#include "models/stock/transfer_item.h"
#include "screens/restock/picking_list_output.h"
#include "utils/stock/restock_session_data.h"
#include "utils/stock/suggestion_view.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::restock {

class LocationSelector;
class RestockSessionKeeper;
class SinceDateRow;
class SuggestionList;

// Where a storage-to-shop restock is prepared: the two locations and the date from
// which sales count, the lines proposed from the cached stock and the sales since,
// edited in the list, then handed to the picking list. The list is kept for the run
// in the suggestions cache and shared through the restock session, so another device
// or a later start can take it over.
class RestockScreen : public QWidget {
    Q_OBJECT
public:
    explicit RestockScreen(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~RestockScreen() override;

    // The screen's state, for its tests.
    const std::optional<QList<SuggestedItem>>& lines() const { return lines_; }
    const SuggestionFilters& filters() const { return filters_; }
    const std::optional<QDateTime>& sinceDate() const { return sinceDate_; }
    const std::optional<QDateTime>& lastRestockDate() const { return lastRestock_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    int selectedCount() const;
    int changedLevelCount() const;

    SuggestionList* list() const { return list_; }
    LocationSelector* locationSelector() const { return selector_; }
    SinceDateRow* sinceDateRow() const { return sinceRow_; }
    RestockSessionKeeper* session() const { return keeper_; }
    QPushButton* findButton() const { return find_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* pickingButton() const { return picking_; }
    QLabel* pickingNote() const { return pickingNote_; }
    QToolButton* addManuallyButton() const { return addManually_; }
    QToolButton* saveDraftButton() const { return saveDraft_; }
    QToolButton* menuButton() const { return menuButton_; }
    QToolButton* resetButton() const { return reset_; }
    QToolButton* helpButton() const { return help_; }
    QMenu* menu() const { return menu_; }
    QAction* saveMaxAction() const { return saveMax_; }
    // The main area's text ("Select source and destination locations above", ...).
    QString mainText() const;

    // A generation run for the transfer state's two locations.
    QCoro::Task<> findItems();
    void reset();
    // The pick action of the since-date row with the date chosen.
    void chooseSinceDate(const QDateTime& date);
    void clearSinceDate();
    // Opens the date picker.
    void pickSinceDate();
    QCoro::Task<> saveDraft();
    QCoro::Task<> saveMaxLevels();
    QCoro::Task<> goToPickingList();
    QCoro::Task<> exportPdf();
    QCoro::Task<> exportCsv();
    QCoro::Task<> print();
    void openManualAdd();
    void addManualItem(const ProductRecord& product, const ProductVariant& variant);
    void showHelp();
    // The transfer lines: the picking list's, the exports' and the print's.
    QList<TransferItem> transferLines() const;

private:
    void build();
    void afterFirstFrame();
    void applyDefaultLocations(const QList<ShopifyLocation>& locations);
    void showLocations();
    void redraw();
    void showList();
    void setList(QList<SuggestedItem> lines, bool continuing = false);
    // The same with the list's index made already (off the UI thread).
    void setList(QList<SuggestedItem> lines, std::unique_ptr<SuggestionIndex> index, bool continuing = false);
    void clearList();
    // The list and its index let go off the window (a long list's index is a large free).
    void letGoList();
    void lineChanged(int line);
    void setAllIncluded(bool included);
    void applyRestored(RestoredSession restored);
    void sinceDateChangedElsewhere(std::optional<QDateTime> date);
    // The restock held here went on another device: the list and the transfer's lines go.
    void goneElsewhere();
    RestockSessionSnapshot snapshot() const;
    std::optional<PickingListDocument> pickingDocument() const;
    void finishRun();

    state::ProviderContainer& container_;
    std::shared_ptr<platform::ValueReleaser> releaser_;
    std::optional<QList<SuggestedItem>> lines_;
    std::unique_ptr<SuggestionIndex> index_;
    SuggestionFilters filters_;
    std::optional<QDateTime> lastRestock_;
    std::optional<QDateTime> sinceDate_;
    bool loading_ = false;
    std::optional<QString> error_;
    bool savingLevels_ = false;
    // Each run, and each reset, takes the next number: a run whose number has passed
    // shows nothing.
    quint64 run_ = 0;

    RestockSessionKeeper* keeper_ = nullptr;
    QVBoxLayout* locationArea_ = nullptr;
    LocationSelector* selector_ = nullptr;
    QWidget* locationsLoading_ = nullptr;
    QLabel* locationsError_ = nullptr;
    QList<ShopifyLocation> shownLocations_;
    SinceDateRow* sinceRow_ = nullptr;
    QStackedWidget* main_ = nullptr;
    QLabel* noLocations_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* failed_ = nullptr;
    QLabel* failedText_ = nullptr;
    QPushButton* retry_ = nullptr;
    QWidget* start_ = nullptr;
    QPushButton* find_ = nullptr;
    QWidget* stocked_ = nullptr;
    SuggestionList* list_ = nullptr;
    QPushButton* picking_ = nullptr;
    QLabel* pickingNote_ = nullptr;
    QToolButton* addManually_ = nullptr;
    QToolButton* saveDraft_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* print_ = nullptr;
    QAction* exportPdf_ = nullptr;
    QAction* exportCsv_ = nullptr;
    QAction* exportDivider_ = nullptr;
    QAction* saveMax_ = nullptr;
    QToolButton* reset_ = nullptr;
    QToolButton* help_ = nullptr;
};

} // namespace ravelin::restock
