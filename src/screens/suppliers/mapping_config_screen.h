#pragma once

#include "widgets/help_dialog.h"

#include <QList>
#include <QWidget>

class QTabWidget;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

class AliasesTab;
class SimpleListTab;

// "Matching Configuration": the matching vocabulary's known distilleries and brands,
// independent bottlers and distillery aliases, each on a tab, every change made
// through the vocabulary's notifier.
class MappingConfigScreen : public QWidget {
    Q_OBJECT
public:
    explicit MappingConfigScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    SimpleListTab* distilleriesTab() const { return distilleries_; }
    SimpleListTab* bottlersTab() const { return bottlers_; }
    AliasesTab* aliasesTab() const { return aliases_; }
    QToolButton* helpButton() const;

private:
    QTabWidget* tabs_ = nullptr;
    SimpleListTab* distilleries_ = nullptr;
    SimpleListTab* bottlers_ = nullptr;
    AliasesTab* aliases_ = nullptr;
};

// The screen's help, in its three sections, and the dialog showing it ("Matching
// Configuration") over the context, returning at once.
QList<HelpSection> mappingConfigHelp();
void showMappingConfigHelp(QWidget* context);

} // namespace ravelin::suppliers
