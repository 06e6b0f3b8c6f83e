#pragma once

#include "screens/settings/pulled_settings.h"
#include "state/provider_container.h"

#include <QStringList>
#include <QWidget>

class QStackedWidget;
class QTabWidget;

namespace ravelin::settings {

class EmailLogScreen;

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
    // Puts each value that is not empty into its field after a pull from the cloud,
    // over what was typed there.
    void showPulled(const PulledSettings& settings);

    // Opens the e-mail log as a page over the tabs; its back arrow returns to them.
    EmailLogScreen* openEmailLog();
    // The e-mail log while it is open.
    EmailLogScreen* emailLog() const { return emailLog_; }

private:
    void closeEmailLog();

    state::ProviderContainer& container_;
    QStackedWidget* pages_ = nullptr;
    QWidget* main_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    EmailLogScreen* emailLog_ = nullptr;
};

// A tab's page: its controls in one column from the top, scrolling
// vertically, with a margin of 24 on every side.
QWidget* tabScroll(QWidget* column, QWidget* parent);

} // namespace ravelin::settings
