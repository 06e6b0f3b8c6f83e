#pragma once

#include <QWidget>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::online_store {
class CatalogueNotice;
}

namespace ravelin::sales {

// The home page ("/"): its title, and over it the line that says why there is no
// catalogue yet, with the way to Settings ▸ Connection.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    online_store::CatalogueNotice* catalogueNotice() const { return notice_; }

private:
    online_store::CatalogueNotice* notice_ = nullptr;
};

} // namespace ravelin::sales
