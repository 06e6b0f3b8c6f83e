#pragma once

#include "models/pricing/advent_set.h"
#include "screens/bar/advent_builder_screen.h"
#include "state/provider_container.h"

#include <QPointer>
#include <QStackedWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace ravelin::bar {

// Every gift set of the shop, newest first, each with its live cost, selling price and
// sets the stock allows; a new set, a set opened in the builder (pushed over the list
// inside the same tab) and a set deleted after asking.
class AdventSetsScreen : public QStackedWidget {
    Q_OBJECT
public:
    explicit AdventSetsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    QLabel* empty() const { return empty_; }
    AdventBuilderScreen* builder() const { return builder_; }
    // The text of a set's tile: its name and chip, then its lines.
    static QString tileText(const AdventSet& set, const AdventCosting& costing);

    void newSet();
    void openSet(const QString& setId);
    void confirmDelete(const AdventSet& set);

private:
    void showSets();
    void closeBuilder();

    state::ProviderContainer& container_;
    QWidget* listPage_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QPointer<AdventBuilderScreen> builder_;
};

} // namespace ravelin::bar
