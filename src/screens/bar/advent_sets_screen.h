#pragma once

#include "models/pricing/advent_set.h"
#include "screens/bar/advent_builder_screen.h"
#include "state/provider_container.h"

#include <QPointer>
#include <QStackedWidget>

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
    QWidget* empty() const { return empty_; }
    AdventBuilderScreen* builder() const { return builder_; }
    // The first line under a set's name: its lines of its size, its kind, and with lines
    // its cost, selling price and the sets the stock allows.
    static QString tileText(const AdventSet& set, const AdventCosting& costing);
    // The warning of estimated costs; empty without any.
    static QString estimatedText(const AdventCosting& costing);
    // "Created " and the date, then who saved it last when known.
    static QString createdText(const AdventSet& set);

    void newSet();
    void openSet(const QString& setId);
    void confirmDelete(const AdventSet& set);

private:
    void showSets();
    QWidget* tile(const AdventSet& set, QWidget* parent);
    void closeBuilder();

    state::ProviderContainer& container_;
    QWidget* listPage_ = nullptr;
    QListWidget* list_ = nullptr;
    QWidget* empty_ = nullptr;
    QPointer<AdventBuilderScreen> builder_;
};

} // namespace ravelin::bar
