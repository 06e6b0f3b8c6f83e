#pragma once

#include "models/online_store/draft_order.h"
#include "services/shell/keep_screen_awake.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::navigation {
class Router;
}

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::bar {
class QuickAddBar;
}

namespace ravelin::pos {

class BarTabBottomBar;

// One open bar tab: its title bar (icon buttons from 600 pixels wide, else everything
// in the ⋮ menu), the quick add, its lines and the bottom bar with its total. It holds
// no tab of its own: it follows the open tabs, so it redraws on every change here or
// on another device, and once the tab has left the list it closes its shell tab. The
// shell tab is renamed to the tab's title the first time the tab is shown. While the
// screen is open the till's idle watch runs.
class BarTabDetailScreen : public QWidget, private KeepScreenAwake {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 600;
    static inline const QString kBarTabsPath = QStringLiteral("/bar-tabs");

    BarTabDetailScreen(state::ProviderContainer& container, navigation::Router& router, QString localId,
        QString shellTabId, QWidget* parent = nullptr);
    ~BarTabDetailScreen() override;

    bool isNarrow() const { return narrow_; }
    ui::PageHeader* header() const { return header_; }
    QList<QToolButton*> barButtons() const;
    QMenu* menu() const { return menu_; }
    bar::QuickAddBar* quickAdd() const { return quickAdd_; }
    BarTabBottomBar* bottomBar() const { return bottom_; }
    QStackedWidget* body() const { return body_; }
    QLabel* errorText() const { return error_; }
    QLabel* emptyText() const { return empty_; }
    QWidget* lines() const { return lines_; }

    // The tab as the open tabs hold it now; none when they hold no such tab.
    std::optional<DraftOrder> tab() const;

    void rename();
    void saveTab();
    QCoro::Task<> transferToPos();
    QCoro::Task<> takePayment();
    void closePaidOnPos();
    void confirmDelete();
    QCoro::Task<> writeOff();
    // The printout: to the print dialog, saved and opened, or shared.
    enum class Output { Print, Save, Share };
    QCoro::Task<> outputPdf(Output output);
    QCoro::Task<> addCustomItem();
    QCoro::Task<> addShopItem();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    void drawLines(const DraftOrder& tab);
    void setNarrow(bool narrow);
    void buildMenu();
    // Back to the bar tabs: this shell tab closed, or the router sent there.
    void closeView();
    void closeShellTab();
    QCoro::Task<> renameTo(QString name);

    state::ProviderContainer& container_;
    QPointer<navigation::Router> router_;
    QString localId_;
    QString shellTabId_;
    bool narrow_ = false;
    bool shellTabRenamed_ = false;
    ui::PageHeader* header_ = nullptr;
    QToolButton* renameButton_ = nullptr;
    QToolButton* printButton_ = nullptr;
    QToolButton* shopButton_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* error_ = nullptr;
    bar::QuickAddBar* quickAdd_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* lines_ = nullptr;
    QVBoxLayout* lineRows_ = nullptr;
    BarTabBottomBar* bottom_ = nullptr;
};

} // namespace ravelin::pos
