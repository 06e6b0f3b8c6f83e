#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::online_store {

// One line saying why there is no catalogue, or an old one, where products are shown
// (the till, the dashboard): the last download's error with "Retry", a kept catalogue
// that cannot be read, a download under way while there is nothing to show yet, or a
// catalogue never downloaded, each but the download with "Download now" and, once the
// host has offered it, "Settings ▸ Connection", where the store and its token are set.
// Hidden otherwise.
class CatalogueNotice : public QFrame {
    Q_OBJECT
public:
    static inline const QString kConnectionButton = QStringLiteral("Settings ▸ Connection");

    explicit CatalogueNotice(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* text() const { return text_; }
    // "Retry" or "Download now"; hidden while a download runs.
    QPushButton* action() const { return action_; }
    // Shown beside the action once offered.
    QPushButton* connectionButton() const { return connection_; }
    // The host's way to Settings ▸ Connection, which the button then takes.
    void offerConnectionSettings(std::function<void()> open);

private:
    void refresh();

    state::ProviderContainer& container_;
    QLabel* text_ = nullptr;
    QPushButton* action_ = nullptr;
    QPushButton* connection_ = nullptr;
    std::function<void()> openSettings_;
};

} // namespace ravelin::online_store
