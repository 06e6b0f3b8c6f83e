#pragma once

#include "screens/shell/navigation_tree.h"

#include <QDialog>
#include <QWidget>

class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::shell {

// The navigation as a column of 56-wide icon cells: a link opens its screen, a group
// opens a sheet of its links. Shown in the collapsed sidebar and always in a narrow
// window.
class CompactRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 56;

    explicit CompactRail(state::ProviderContainer& container, QWidget* parent = nullptr);

    void setNavigation(const Navigation& entries, const QString& activePath);

    // The cell of a link or group by its tooltip (the label), or null.
    QWidget* cell(const QString& label) const;

private:
    QWidget* makeCell(const QString& icon, const QString& label, bool active, const QString& badgePath);
    void showSheet(const NavGroup& group);

    state::ProviderContainer& container_;
    Navigation entries_;
    QString activePath_;
    QWidget* column_ = nullptr;
};

// The sheet of a rail group's links, rising from the bottom of the window: the
// group's label, then one tile per link; a tile closes the sheet and opens its link.
class RailGroupSheet : public QDialog {
    Q_OBJECT
public:
    RailGroupSheet(state::ProviderContainer& container, const NavGroup& group, const QString& activePath,
        QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int natural_ = 0;
};

} // namespace ravelin::shell
