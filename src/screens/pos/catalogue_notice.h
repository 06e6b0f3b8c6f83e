#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

// Says why the till has no catalogue, or an old one, where the products are shown: the
// last download's error with "Retry", a kept catalogue that cannot be read, a download
// under way while there is nothing to show yet, or a catalogue never downloaded, each
// but the download with "Download now". Hidden otherwise.
class CatalogueNotice : public QFrame {
    Q_OBJECT
public:
    explicit CatalogueNotice(state::ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* text() const { return text_; }
    // "Retry" or "Download now"; hidden while a download runs.
    QPushButton* action() const { return action_; }

private:
    void refresh();

    state::ProviderContainer& container_;
    QLabel* text_ = nullptr;
    QPushButton* action_ = nullptr;
};

} // namespace ravelin::pos
