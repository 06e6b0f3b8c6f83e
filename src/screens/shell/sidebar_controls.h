#pragma once

#include "state/subscription.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::shell {

// The row above the wide layout's sidebar: expand when collapsed; collapse, zoom out,
// the zoom percentage and zoom in when expanded.
class SidebarControls : public QWidget {
    Q_OBJECT
public:
    SidebarControls(state::ProviderContainer& container, bool collapsed, QWidget* parent = nullptr);

    QToolButton* toggleButton() const { return toggle_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    QLabel* zoomLabel() const { return zoomLabel_; }

private:
    void showZoom(double factor);

    QToolButton* toggle_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    state::Subscription zoomWatch_;
};

} // namespace ravelin::shell
