#pragma once

#include "models/stock/stock_take_session.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QWidget;

namespace ravelin::navigation {
class Router;
}
namespace ravelin::state {
class ProviderContainer;
}
namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::stock_take {

class FilterDropdown;

// Starts a stock take: the location, the kind of count, a partial count's filters and
// the options; then joins a session in progress there or makes one, and the counting
// page takes this page's place. Stores nothing itself.
class StockTakeSetupScreen : public QWidget {
    Q_OBJECT
public:
    StockTakeSetupScreen(state::ProviderContainer& container, navigation::Router& router, QString tabId,
        QWidget* parent = nullptr);

    // The card's text: what the session would hold for the choices.
    static QString matchingText(StockTakeType type, qsizetype matching);

private:
    void redrawLocations();
    // Works the option lists and the matching count out again from the catalogue.
    void recount();
    void redraw();
    void chooseKind(StockTakeType type);
    bool canStart() const;
    QCoro::Task<> startCounting();
    // The answer of the join dialog: 0 cancel, 1 new session, 2 join.
    QCoro::Task<int> askJoinOrNew(QString locationName);

    state::ProviderContainer& container_;
    navigation::Router& router_;
    QString tabId_;

    std::optional<QString> locationId_;
    std::optional<QString> locationName_;
    StockTakeType type_ = StockTakeType::full;
    bool kindChosen_ = false; // by the user, so the cycle-count default no longer applies
    StockTakeFilter filter_;
    qint64 threshold_ = 20;
    bool zeroUncounted_ = false;
    bool starting_ = false;
    bool fillingLocations_ = false;
    qsizetype matching_ = 0;

    QStackedWidget* body_ = nullptr;
    QLabel* loadError_ = nullptr;
    QComboBox* location_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    QWidget* filters_ = nullptr;
    FilterDropdown* productType_ = nullptr;
    FilterDropdown* vendor_ = nullptr;
    FilterDropdown* tag_ = nullptr;
    QWidget* zeroBox_ = nullptr;
    QCheckBox* zeroSwitch_ = nullptr;
    QLabel* card_ = nullptr;
    QLineEdit* thresholdField_ = nullptr;
    ui::BusyButton* start_ = nullptr;
};

} // namespace ravelin::stock_take
