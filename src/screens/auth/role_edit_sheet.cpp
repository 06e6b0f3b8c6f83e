/*
 * Shows the dialog that adds a role or edits an existing one, and writes or deletes that role
 * through the notifier of appRolesProvider. An empty role_ means a role is being added, which
 * decides the titles, the id and whether deleting is offered. The ticked permissions live in
 * selection_, not in the boxes: a click goes through setKey, which changes the list and has
 * syncBoxes redraw every box from it. Saving then reads the name field and selection_.
 */
#include "screens/auth/role_edit_sheet.h"

#include "design/widgets/theme.h"
#include "models/accounts/app_permission.h"
#include "platform/ids.h"
#include "providers/accounts/staff_providers.h"
#include "services/accounts/user_management_rules.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_delete.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"
#include "widgets/sheet_write.h"

#include <QCheckBox>
#include <algorithm>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin::auth {

// selection_ reads role_ and not the parameter, which has been moved from by then. Members are
// initialised in the order the class declares them, so role_ has to stay declared ahead of
// selection_.
RoleEditSheet::RoleEditSheet(state::ProviderContainer& container, std::optional<AppRole> role, QWidget* parent)
    : QDialog(parent), container_(container), role_(std::move(role)), selection_(role_ ? role_->permissions : QStringList())
{
    setObjectName(QStringLiteral("roleEditSheet"));
    // The sheet is deleted once it closes, so it has to be created on the heap, and a callback
    // that may outlive it needs a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const QString title = role_ ? QStringLiteral("Edit role") : QStringLiteral("Add role");
    setWindowTitle(title);
    resize(480, 640);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::dialogTitle(title, this));

    name_ = new ui::FormField(QStringLiteral("Role name"), ui::FormField::Echo::Normal, this);
    if (role_)
        name_->setText(role_->name);
    layout->addWidget(name_);
    if (role_ && role_->isSystem) {
        // The field stays filled although it is locked, because save() takes the name from it for
        // system roles too.
        name_->edit()->setReadOnly(true);
        auto* fixed = new QLabel(QStringLiteral("System role names cannot be changed."), this);
        fixed->setTextFormat(Qt::PlainText);
        layout->addWidget(fixed);
    }

    auto* permissions = new QLabel(QStringLiteral("Permissions"), this);
    permissions->setTextFormat(Qt::PlainText);
    QFont bold = permissions->font();
    bold.setBold(true);
    permissions->setFont(bold);
    layout->addWidget(permissions);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* listLayout = new QVBoxLayout(list);
    auto* dashboard = new QCheckBox(AppPermission::kDashboardLabel, list);
    keys_.insert(AppPermission::kDashboard, dashboard);
    connect(dashboard, &QCheckBox::toggled, this, [this](bool on) { setKey(AppPermission::kDashboard, on); });
    listLayout->addWidget(dashboard);
    for (const PermissionGroup& group : AppPermission::groups()) {
        QStringList groupKeys;
        auto* header = new QFrame(list);
        // A child widget paints its Window colour only when it fills its own background, so the
        // tint set below depends on this.
        header->setAutoFillBackground(true);
        QPalette tinted = header->palette();
        tinted.setColor(QPalette::Window, tinted.color(QPalette::Midlight));
        header->setPalette(tinted);
        auto* headerRow = new QHBoxLayout(header);
        auto* groupBox = new QCheckBox(group.title, header);
        headerRow->addWidget(groupBox);
        listLayout->addWidget(header);
        groups_.insert(group.title, groupBox);
        for (const PermissionItem& item : group.items) {
            auto* box = new QCheckBox(item.label, list);
            auto* row = new QHBoxLayout;
            row->addSpacing(24);
            row->addWidget(box, 1);
            listLayout->addLayout(row);
            keys_.insert(item.key, box);
            groupKeys.append(item.key);
            connect(box, &QCheckBox::toggled, this, [this, key = item.key](bool on) { setKey(key, on); });
        }
        groupKeys_.insert(group.title, groupKeys);
        // Uses clicked, which setChecked never emits, so redrawing a group's box cannot select or
        // clear its keys. With two of three keys selected the box is unticked, and a click adds
        // the third; the next click clears all three. The value of `on` is fixed at the click, so
        // the redraws that setKey causes midway do not change it.
        connect(groupBox, &QCheckBox::clicked, this, [this, title = group.title](bool on) {
            for (const QString& key : groupKeys_.value(title))
                setKey(key, on);
        });
        auto* divider = new QFrame(list);
        divider->setFrameShape(QFrame::HLine);
        listLayout->addWidget(divider);
    }
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    save_ = new ui::BusyButton(role_ ? QStringLiteral("Save") : QStringLiteral("Add role"), this);
    // Auto-default buttons in a QDialog are pressed by Enter, so without this Enter in the name
    // field could save the role.
    save_->setAutoDefault(false);
    layout->addWidget(save_);
    connect(save_, &QPushButton::clicked, this, &RoleEditSheet::submit);
    delete_ = new QPushButton(QStringLiteral("Delete role"), this);
    delete_->setAutoDefault(false);
    deleteNote_ = new QLabel(this);
    deleteNote_->setTextFormat(Qt::PlainText);
    deleteNote_->setAlignment(Qt::AlignCenter);
    deleteNote_->setStyleSheet(QStringLiteral("color:gray;"));
    layout->addWidget(delete_);
    layout->addWidget(deleteNote_);
    delete_->setVisible(role_.has_value());
    connect(delete_, &QPushButton::clicked, this, &RoleEditSheet::confirmDelete);

    syncBoxes();
    users_ = container_.listen(appUsersProvider, [this](const auto&, const auto&) { refreshDelete(); }, false, this);
    refreshDelete();
}

void RoleEditSheet::setKey(const QString& key, bool selected)
{
    // Adding a key already held does nothing, so the list gains no duplicates, while removing
    // takes out every copy. Stored keys that have no box here stay in the list and are saved back.
    if (selected && !selection_.contains(key))
        selection_.append(key);
    else if (!selected)
        selection_.removeAll(key);
    syncBoxes();
}

void RoleEditSheet::syncBoxes()
{
    for (auto it = keys_.constBegin(); it != keys_.constEnd(); ++it) {
        // Without the blocker a changed box would emit toggled and run setKey, and through it
        // syncBoxes again, from inside this loop.
        const QSignalBlocker block(it.value());
        it.value()->setChecked(selection_.contains(it.key()));
    }
    for (auto it = groups_.constBegin(); it != groups_.constEnd(); ++it) {
        const QStringList keys = groupKeys_.value(it.key());
        const bool all = std::all_of(keys.begin(), keys.end(), [this](const QString& k) { return selection_.contains(k); });
        const QSignalBlocker block(it.value());
        it.value()->setChecked(all);
    }
}

void RoleEditSheet::refreshDelete()
{
    // When adding there is nothing to delete: the constructor has hidden the button, and the note
    // stays blank.
    if (!role_)
        return;
    const bool deletable = canDeleteRole(role_, container_.read(appUsersProvider).valueOr({}));
    delete_->setEnabled(deletable);
    delete_->setStyleSheet(deletable ? design::errorTextStyle(delete_->palette()) : QString());
    deleteNote_->setText(deletable ? QString()
            : role_->isSystem      ? QStringLiteral("System roles cannot be deleted.")
                                   : QStringLiteral("Remove all users from this role before deleting it."));
    deleteNote_->setVisible(!deletable);
}

void RoleEditSheet::submit()
{
    // A click while a write is still running starts no second one.
    if (save_->isBusy())
        return;
    const bool missing = name_->text().trimmed().isEmpty();
    name_->setError(missing ? QStringLiteral("Required") : QString());
    if (missing)
        return;
    save_->setBusy(true);
    // save() is a plain function that hands on the notifier's task, so the record is built from
    // the field and selection_ during this call.
    ui::startSheetWrite(this, save_, save(), QStringLiteral("Save failed"), QStringLiteral("role-save"));
}

// Editing keeps the role's id, while adding draws a new one. The defaults version of a system role
// never goes down: none stored counts as 0, and a stored 5 against a current 4 stays 5.
QCoro::Task<> RoleEditSheet::save()
{
    AppRole record;
    record.id = role_ ? role_->id : platform::uuidV4();
    record.name = name_->text().trimmed();
    record.isSystem = role_ && role_->isSystem;
    record.permissions = selection_;
    // An administrator who saves a system role has chosen its keys against the
    // current defaults: the next start adds only keys introduced after them.
    if (record.isSystem)
        record.defaultsVersion = std::max(role_->defaultsVersion.value_or(0), AppPermission::kDefaultsVersion);
    return container_.notifier(appRolesProvider).save(record);
}

void RoleEditSheet::confirmDelete()
{
    if (!role_)
        return;
    ui::confirmDelete(this, QStringLiteral("Delete role?"), QStringLiteral("Remove \"") + role_->name + QStringLiteral("\"? This cannot be undone."),
        [self = QPointer(this)] {
            // The question may be answered after the sheet has been closed and deleted; the
            // pointer is null then and nothing is removed.
            if (self)
                ui::startSheetWrite(self, nullptr, self->remove(), QStringLiteral("Delete failed"),
                    QStringLiteral("role-delete"));
        });
}

// Needs role_ to be set, which confirmDelete checks before it asks.
QCoro::Task<> RoleEditSheet::remove() { return container_.notifier(appRolesProvider).remove(role_->id); }

} // namespace ravelin::auth
