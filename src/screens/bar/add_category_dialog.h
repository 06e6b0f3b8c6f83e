#pragma once

#include "models/bar/bar_menu_config.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;

namespace ravelin::bar {

// A menu section to create: the menu, the section's heading (trimmed, not empty) and
// its group heading (trimmed; none when empty).
struct NewCategory {
    QString menuId;
    QString heading;
    std::optional<QString> groupHeading;

    bool operator==(const NewCategory&) const = default;
};

// "New category": a menu, a section heading and an optional group heading. "Add"
// closes it with them once a menu is chosen and the heading is not blank.
class AddCategoryDialog : public QDialog {
    Q_OBJECT
public:
    AddCategoryDialog(const QList<BarMenuDef>& menus, QWidget* parent = nullptr);

    QComboBox* menuChoice() const { return menu_; }
    QLineEdit* headingField() const { return heading_; }
    QLineEdit* groupField() const { return group_; }
    const std::optional<NewCategory>& category() const { return category_; }

    void add();

private:
    QComboBox* menu_ = nullptr;
    QLineEdit* heading_ = nullptr;
    QLineEdit* group_ = nullptr;
    std::optional<NewCategory> category_;
};

} // namespace ravelin::bar
