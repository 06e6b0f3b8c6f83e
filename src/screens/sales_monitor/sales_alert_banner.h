#pragma once

#include "state/subscription.h"

#include <QWidget>

class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {

// The strip of new-sale alerts between the tab strip and the content: one plain line
// per alert of the sales monitor, and no room at all while there is none.
class SalesAlertBanner : public QWidget {
    Q_OBJECT
public:
    explicit SalesAlertBanner(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showLines(const QStringList& lines);

    QVBoxLayout* layout_ = nullptr;
    state::Subscription watch_;
};

} // namespace ravelin::ui
