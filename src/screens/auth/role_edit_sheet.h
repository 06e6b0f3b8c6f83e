#pragma once

#include "models/accounts/app_role.h"
#include "state/subscription.h"

#include <QDialog>
#include <QHash>

#include <qcoro/qcorotask.h>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
class FormField;
} // namespace ravelin::ui

namespace ravelin::auth {

// Adds a role or edits one: its name (fixed for system roles) and its permission
// keys, by key and by group. Keys the editor does not list are kept.
class RoleEditSheet : public QDialog {
    Q_OBJECT
public:
    RoleEditSheet(state::ProviderContainer& container, std::optional<AppRole> role, QWidget* parent = nullptr);

    ui::FormField* nameField() const { return name_; }
    QCheckBox* keyBox(const QString& key) const { return keys_.value(key); }
    QCheckBox* groupBox(const QString& title) const { return groups_.value(title); }
    const QStringList& selection() const { return selection_; }
    ui::BusyButton* saveButton() const { return save_; }
    QPushButton* deleteButton() const { return delete_; }
    QLabel* deleteNote() const { return deleteNote_; }

private:
    void addGroup(const QString& title, const QStringList& keys, QWidget* into);
    void setKey(const QString& key, bool selected);
    void syncBoxes();
    void refreshDelete();
    void submit();
    QCoro::Task<> save();
    void confirmDelete();
    QCoro::Task<> remove();

    state::ProviderContainer& container_;
    std::optional<AppRole> role_;
    QStringList selection_;
    QHash<QString, QCheckBox*> keys_;
    QHash<QString, QCheckBox*> groups_;
    QHash<QString, QStringList> groupKeys_;
    ui::FormField* name_ = nullptr;
    ui::BusyButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QLabel* deleteNote_ = nullptr;
    state::Subscription users_;
};

} // namespace ravelin::auth
