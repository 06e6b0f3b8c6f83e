#pragma once

#include "state/provider_container.h"

#include <QStringList>
#include <QWidget>

class QTabWidget;

namespace ravelin::settings {

// "Settings" ("/settings"): the device's and the shop's settings in six tabs, each a
// scrolling page. The screen keeps no setting itself: every control shows its holder's
// value and writes through the holder.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    static const QStringList& tabTitles();
    QTabWidget* tabs() const { return tabs_; }
    // The page of the tab with that title.
    QWidget* tab(const QString& title) const;

private:
    state::ProviderContainer& container_;
    QTabWidget* tabs_ = nullptr;
};

// A tab's page: its controls in one column from the top, scrolling
// vertically, with a margin of 24 on every side.
QWidget* tabScroll(QWidget* column, QWidget* parent);

} // namespace ravelin::settings
