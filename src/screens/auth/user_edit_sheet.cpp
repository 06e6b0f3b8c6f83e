#include "screens/auth/user_edit_sheet.h"

#include "design/widgets/theme.h"
#include "platform/auth/pin_hash.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/device_providers.h"
#include "providers/accounts/staff_providers.h"
#include "services/accounts/user_management_rules.h"
#include "state/provider_container.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_delete.h"
#include "widgets/dialog_title.h"
#include "widgets/form_field.h"
#include "widgets/sheet_write.h"
#include "widgets/transient_message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

namespace ravelin::auth {

namespace {

constexpr qsizetype kShortestStaffPin = 4;

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(design::errorTextStyle(label->palette()));
    return label;
}

void makePinEntry(ui::FormField* field)
{
    QLineEdit* edit = field->edit();
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), edit));
    edit->setMaxLength(6);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

} // namespace

UserEditSheet::UserEditSheet(state::ProviderContainer& container, std::optional<AppUser> user, QWidget* parent)
    : QDialog(parent), container_(container), user_(std::move(user)), roleId_(user_ ? user_->roleId : QString())
{
    setObjectName(QStringLiteral("userEditSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const QString title = user_ ? QStringLiteral("Edit user") : QStringLiteral("Add user");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::dialogTitle(title, this));

    name_ = new ui::FormField(QStringLiteral("Name"), ui::FormField::Echo::Normal, this);
    if (user_)
        name_->setText(user_->name);
    layout->addWidget(name_);

    auto* roleLabel = new QLabel(QStringLiteral("Role"), this);
    role_ = new QComboBox(this);
    role_->setPlaceholderText(QStringLiteral("Select a role"));
    roleLabel->setBuddy(role_);
    roleError_ = note(QStringLiteral("Select a role"), this);
    roleError_->hide();
    roleNote_ = new QLabel(kAdminFirstNote, this);
    roleNote_->setObjectName(QStringLiteral("roleNote"));
    roleNote_->setTextFormat(Qt::PlainText);
    roleNote_->setWordWrap(true);
    roleNote_->hide();
    layout->addWidget(roleLabel);
    layout->addWidget(role_);
    layout->addWidget(roleNote_);
    layout->addWidget(roleError_);
    connect(role_, &QComboBox::activated, this, [this](int index) {
        roleId_ = role_->itemData(index).toString();
        roleError_->hide();
    });

    pin_ = new ui::FormField(QStringLiteral("PIN (4–6 digits)"), ui::FormField::Echo::Hidden, this);
    confirm_ = new ui::FormField(QStringLiteral("Confirm PIN"), ui::FormField::Echo::Hidden, this);
    makePinEntry(pin_);
    makePinEntry(confirm_);
    cancelPinChange_ = new QPushButton(QStringLiteral("Cancel PIN change"), this);
    cancelPinChange_->setFlat(true);
    changePin_ = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Change PIN"), this);
    layout->addWidget(pin_);
    layout->addWidget(confirm_);
    layout->addWidget(cancelPinChange_);
    layout->addWidget(changePin_);
    connect(changePin_, &QPushButton::clicked, this, [this] { showPinFields(true); });
    connect(cancelPinChange_, &QPushButton::clicked, this, [this] { showPinFields(false); });

    active_ = new QCheckBox(QStringLiteral("Active"), this);
    active_->setChecked(user_ ? user_->isActive : true);
    auto* activeSubtitle = new QLabel(QStringLiteral("Inactive users are hidden from the sign-in screen"), this);
    activeSubtitle->setTextFormat(Qt::PlainText);
    activeNote_ = note(QStringLiteral("Cannot deactivate the last Admin user."), this);
    layout->addWidget(active_);
    layout->addWidget(activeSubtitle);
    layout->addWidget(activeNote_);

    save_ = new ui::BusyButton(user_ ? QStringLiteral("Save") : QStringLiteral("Add user"), this);
    save_->setAutoDefault(false);
    layout->addWidget(save_);
    connect(save_, &QPushButton::clicked, this, &UserEditSheet::submit);

    delete_ = new QPushButton(QStringLiteral("Delete user"), this);
    delete_->setAutoDefault(false);
    deleteNote_ = note(QStringLiteral("Cannot delete the last Admin user."), this);
    deleteNote_->setAlignment(Qt::AlignCenter);
    layout->addWidget(delete_);
    layout->addWidget(deleteNote_);
    connect(delete_, &QPushButton::clicked, this, &UserEditSheet::confirmDelete);
    delete_->setVisible(user_.has_value());

    showPinFields(!user_);
    const auto again = [this](const auto&, const auto&) { refresh(); };
    users_ = container_.listen(appUsersProvider, again, false, this);
    roles_ = container_.listen(appRolesProvider, again, false, this);
    refresh();
}

void UserEditSheet::refresh()
{
    const QList<AppRole> roles = container_.read(appRolesProvider).valueOr({});
    const QList<AppUser> users = container_.read(appUsersProvider).valueOr({});
    // A new user of a store without an Admin user is one, so that the shop can
    // always reach its settings and its users.
    const std::optional<AppRole> required = user_ ? std::nullopt : requiredNewUserRole(roles, users);
    if (required)
        roleId_ = required->id;
    fillRoles(required ? QList<AppRole>{*required} : roles);
    role_->setEnabled(!required);
    roleNote_->setVisible(required.has_value());
    const bool lastAdmin = isLastAdminUser(user_, roles, users);
    active_->setEnabled(!lastAdmin);
    activeNote_->setVisible(lastAdmin);
    delete_->setEnabled(!lastAdmin);
    deleteNote_->setVisible(user_.has_value() && lastAdmin);
    fitHeightToNotes();
}

// A note that wraps needs more height at the sheet's width than the layout asks of
// the window: the sheet grows to what its width needs, so that no field is squashed.
void UserEditSheet::fitHeightToNotes()
{
    if (!isVisible())
        return;
    layout()->activate();
    const int needed = layout()->totalHeightForWidth(width());
    if (height() < needed)
        resize(width(), needed);
}

void UserEditSheet::fillRoles(const QList<AppRole>& roles)
{
    role_->clear();
    for (const AppRole& role : roles)
        role_->addItem(role.name, role.id);
    role_->setCurrentIndex(role_->findData(roleId_));
}

void UserEditSheet::showPinFields(bool shown)
{
    pin_->setVisible(shown);
    confirm_->setVisible(shown);
    cancelPinChange_->setVisible(shown && user_.has_value());
    changePin_->setVisible(!shown && user_.has_value());
    if (!shown) {
        pin_->setText(QString());
        confirm_->setText(QString());
    }
}

bool UserEditSheet::pinFieldsShown() const { return !user_ || !pin_->isHidden(); }

void UserEditSheet::submit()
{
    if (save_->isBusy())
        return;
    const bool nameMissing = name_->text().trimmed().isEmpty();
    name_->setError(nameMissing ? QStringLiteral("Required") : QString());
    roleError_->setText(QStringLiteral("Select a role"));
    roleError_->setVisible(roleId_.isEmpty());
    fitHeightToNotes();
    if (nameMissing || roleId_.isEmpty())
        return;
    QString pin;
    if (pinFieldsShown()) {
        pin = pin_->text();
        if (pin.size() < kShortestStaffPin) {
            ui::showTransientMessage(this, QStringLiteral("PIN must be 4–6 digits."), ui::MessageTone::Error, 4000);
            return;
        }
        if (confirm_->text() != pin) {
            ui::showTransientMessage(this, QStringLiteral("PINs do not match."), ui::MessageTone::Error, 4000);
            return;
        }
    }
    save_->setBusy(true);
    ui::startSheetWrite(this, save_, save(pin), QStringLiteral("Save failed"), QStringLiteral("user-save"),
        [this](const std::exception_ptr& failure) { return showRefusal(failure); });
}

bool UserEditSheet::showRefusal(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const LastAdminError& e) {
        roleError_->setText(e.message());
        roleError_->show();
        fitHeightToNotes();
        return true;
    } catch (...) {
        return false;
    }
}

// Reads the form before it first waits: the sheet may close while the PIN is hashed
// or the record written.
QCoro::Task<> UserEditSheet::save(QString pin)
{
    state::ProviderContainer& container = container_;
    const QPointer<state::ProviderContainer> alive(&container);
    AppUser record;
    record.id = user_ ? user_->id : platform::uuidV4();
    record.name = name_->text().trimmed();
    record.roleId = roleId_;
    record.isActive = active_->isChecked();
    if (pin.isEmpty())
        record.pinHash = user_->pinHash;
    else
        record.pinHash = co_await platform::PinHash::makeInBackground(pin);
    if (!alive)
        throw Error(QStringLiteral("The application closed before the user was saved."));
    record.lastUpdated = container.read(clockProvider)();
    co_await container.notifier(appUsersProvider).save(record);
}

void UserEditSheet::confirmDelete()
{
    if (!user_)
        return;
    ui::confirmDelete(this, QStringLiteral("Delete user?"), QStringLiteral("Remove ") + user_->name + QStringLiteral("? This cannot be undone."),
        [self = QPointer(this)] {
            if (self)
                ui::startSheetWrite(self, nullptr, self->remove(), QStringLiteral("Delete failed"),
                    QStringLiteral("user-delete"),
                    [self](const std::exception_ptr& failure) { return self && self->showRefusal(failure); });
        });
}

QCoro::Task<> UserEditSheet::remove() { return container_.notifier(appUsersProvider).remove(user_->id); }

} // namespace ravelin::auth
