#pragma once

#include "models/online_store/draft_order.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class Router;
}

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::pos {

class BarTabCard;

// The bar's home: every open tab as a card over the bar's picture, with the actions that
// end a tab without opening it, a new tab, the summary of the open tabs printed or
// saved, and the bar's transfer, tasting and write-off log. From 600 pixels wide the
// title bar shows the logo and every button; narrower, all but Refresh and Help move into
// the ⋮ menu and the cards stack. The cards make a grid while their list is 600 wide.
class BarTabsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 600;
    static constexpr int kGridFrom = 600;
    static constexpr int kMostCardWidth = 280;
    static inline const QString kWriteOffsPath = QStringLiteral("/bar-tabs/write-offs");

    BarTabsScreen(state::ProviderContainer& container, navigation::Router& router, QWidget* parent = nullptr);

    bool isNarrow() const { return narrow_; }
    bool isGrid() const { return grid_; }
    ui::PageHeader* header() const { return header_; }
    QLabel* logo() const { return logo_; }
    // The title bar's buttons shown now, in order (Help is the header's own).
    QList<QToolButton*> barButtons() const;
    QToolButton* printButton() const { return print_; }
    QMenu* menu() const { return menu_; }
    QStackedWidget* body() const { return body_; }
    QLabel* errorText() const { return error_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* newTabButton() const { return floatingNew_; }
    QList<BarTabCard*> cards() const;

    QCoro::Task<> newTab();
    void openTab(const DraftOrder& tab);
    QCoro::Task<> pay(DraftOrder tab);
    QCoro::Task<> transferToPos(DraftOrder tab);
    void closePaidOnPos(const DraftOrder& tab);
    QCoro::Task<> writeOff(DraftOrder tab);
    // The summary of the open tabs, to the print dialog or saved and opened; nothing
    // without open tabs.
    QCoro::Task<> outputSummary(bool print);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void drawCards(const QList<DraftOrder>& tabs);
    void setNarrow(bool narrow);
    void buildMenu();
    void placeNewTabButton();
    void showTransferOutcome();
    QList<DraftOrder> openTabs() const;

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    bool narrow_ = false;
    bool grid_ = false;
    int drawnColumns_ = 0;
    ui::PageHeader* header_ = nullptr;
    QLabel* logo_ = nullptr;
    QToolButton* transferBottle_ = nullptr;
    QToolButton* tasting_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QToolButton* writeOffLog_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* more_ = nullptr;
    QToolButton* management_ = nullptr;
    QToolButton* settings_ = nullptr;
    QMenu* menu_ = nullptr;
    QWidget* backdrop_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* retry_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* cardsPage_ = nullptr;
    QGridLayout* cardsLayout_ = nullptr;
    QPushButton* floatingNew_ = nullptr;
};

} // namespace ravelin::pos
