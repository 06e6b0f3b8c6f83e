#pragma once

#include "state/notifier.h"
#include "state/provider.h"

#include <QString>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The settings screen's tab where the online store and its token are set.
inline const QString kConnectionSettingsTab = QStringLiteral("Connection");

// The tab of Settings another screen asked to show, by its title (empty: none asked);
// the settings screen shows it when it is asked, or when it is built with the request
// still there, and takes the request.
class SettingsTabRequestNotifier : public state::Notifier<QString> {
    Q_OBJECT
public:
    QString build(state::Ref&) override { return {}; }
    void request(QString tabTitle) { setState(std::move(tabTitle)); }
    void take() { setState(QString()); }
};

extern const state::NotifierProvider<SettingsTabRequestNotifier> settingsTabRequestProvider;

// Opens Settings, or brings its tab forward, on the tab of the title.
void openSettingsAt(state::ProviderContainer& container, const QString& tabTitle);

} // namespace ravelin
