/*
 * Builds the two tabs of staff users and roles as lists of clickable cards. The constructor lays
 * out the tabs first, which sets the two list layouts, then subscribes to the user and role
 * providers and fills both lists. A rebuild empties its list and makes the cards again from what
 * the container holds at that moment, so no card is updated in place. Clicking a card or a "+"
 * button opens an edit sheet with a copy of the record, or with none to add a new one. The lists
 * are not touched by the sheets here; they change when the providers report new data.
 */
#include "screens/auth/user_management_screen.h"

#include "providers/accounts/staff_providers.h"
#include "screens/auth/help/auth_help.h"
#include "screens/auth/role_edit_sheet.h"
#include "screens/auth/user_edit_sheet.h"
#include "screens/auth/user_tile.h"
#include "state/provider_container.h"
#include "utils/counted.h"
#include "widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::auth {

namespace {

// Plain text format keeps a user or role name that contains markup from being rendered as rich
// text. Mouse events pass through the label, so a click on it reaches the card button below.
QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Builds on plain(), so a chip lets clicks through to its card as well.
QLabel* chip(const QString& text, QWidget* parent)
{
    QLabel* label = plain(text, parent);
    label->setObjectName(QStringLiteral("chip"));
    label->setStyleSheet(QStringLiteral("border:1px solid gray;border-radius:8px;padding:2px 8px;"));
    return label;
}

// Paints the small round picture for a user card. The colour comes from UserTile::colourFor, so a
// user has the same colour here as on the selection screen.
QPixmap avatar(const AppUser& user)
{
    QPixmap pixmap(40, 40);
    // A new pixmap has undefined content, and the circle leaves the corners unpainted, so it has
    // to be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UserTile::colourFor(user.name));
    painter.drawEllipse(0, 0, 40, 40);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, user.initials());
    return pixmap;
}

// A card is a flat button whose labels let clicks through to it.
QPushButton* card(const QString& objectName, const QString& id, QWidget* parent, QHBoxLayout** row)
{
    // The row layout is installed on the button and handed back through the out parameter, so the
    // caller adds the card's content to it. Labels placed in it must ignore the mouse, or they
    // would take clicks meant for the button.
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("recordId", id);
    button->setFlat(true);
    button->setMinimumHeight(56);
    *row = new QHBoxLayout(button);
    return button;
}

// Returns a layout without a parent; the caller must add it to a row, which then owns it. The
// labels belong to the given parent widget. An empty subtitle adds no second label, so the title
// stands alone.
QVBoxLayout* textColumn(const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* column = new QVBoxLayout;
    QLabel* name = plain(title, parent);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    column->addWidget(name);
    if (!subtitle.isEmpty())
        column->addWidget(plain(subtitle, parent));
    return column;
}

// Empties a list layout. takeAt hands over the item, and deleting an item does not delete its
// widget, so both are deleted. Only direct widgets are handled, which suffices because the lists
// hold cards or the empty notice and no nested layouts.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

UserManagementScreen::UserManagementScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("userManagementScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new ui::PageHeader(QStringLiteral("Users & Roles"), ui::PageHeader::Back::None, this);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showUserManagementHelp(this); });
    layout->addWidget(header);
    tabs_ = new QTabWidget(this);
    // buildTab sets users_ and roles_ through its first argument, so both tabs must exist before
    // the rebuilds below use those layouts.
    tabs_->addTab(buildTab(&users_, QStringLiteral("addUserButton"), QStringLiteral("Add user")), QStringLiteral("Users"));
    tabs_->addTab(buildTab(&roles_, QStringLiteral("addRoleButton"), QStringLiteral("Add role")), QStringLiteral("Roles"));
    layout->addWidget(tabs_, 1);

    usersWatch_ = container_.listen(appUsersProvider, [this](const auto&, const auto&) { rebuildUsers(); }, false, this);
    // A user card shows the name of its role, so a change of the roles redraws the users too.
    rolesWatch_ = container_.listen(appRolesProvider, [this](const auto&, const auto&) {
        rebuildUsers();
        rebuildRoles();
    }, false, this);
    rebuildUsers();
    rebuildRoles();
}

// Builds one tab: a scrolling list with an add button below it. The list layout is returned
// through the out parameter, while the returned widget is the tab page.
QWidget* UserManagementScreen::buildTab(QVBoxLayout** list, const QString& addName, const QString& addTip)
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* scroll = new QScrollArea(tab);
    // Lets the content widget follow the width of the scroll area, so the cards span the tab.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    *list = new QVBoxLayout(content);
    (*list)->setAlignment(Qt::AlignTop);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    auto* add = new QToolButton(tab);
    add->setObjectName(addName);
    add->setText(QStringLiteral("+"));
    add->setToolTip(addTip);
    add->setMinimumSize(48, 48);
    QFont big = add->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    add->setFont(big);
    layout->addWidget(add, 0, Qt::AlignRight);
    // The object name also decides what the button does: "addUserButton" opens the user sheet, and
    // another name opens the role sheet. Renaming it needs a change here as well.
    if (addName == QLatin1String("addUserButton"))
        connect(add, &QToolButton::clicked, this, [this] { openUserSheet(std::nullopt); });
    else
        connect(add, &QToolButton::clicked, this, [this] { openRoleSheet(std::nullopt); });
    return tab;
}

// Reads users and roles afresh and joins them by role id. A provider without a value counts as an
// empty list, so the "No users yet" notice also appears while there are no users to read.
void UserManagementScreen::rebuildUsers()
{
    clear(users_);
    QWidget* parent = users_->parentWidget();
    const QList<AppUser> users = container_.read(appUsersProvider).valueOr({});
    const QList<AppRole> roles = container_.read(appRolesProvider).valueOr({});
    if (users.isEmpty()) {
        auto* empty = new QWidget(parent);
        auto* column = new QVBoxLayout(empty);
        auto* icon = new QLabel(empty);
        icon->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(48, 48));
        icon->setAlignment(Qt::AlignCenter);
        QLabel* text = plain(QStringLiteral("No users yet — tap + to add the first user."), empty);
        text->setObjectName(QStringLiteral("noUsers"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        column->addWidget(text);
        users_->addWidget(empty);
        return;
    }
    for (const AppUser& user : users) {
        // Stays empty when no role has the user's role id; textColumn then leaves the subtitle
        // out.
        QString roleName;
        for (const AppRole& role : roles) {
            if (role.id == user.roleId) {
                roleName = role.name;
                break;
            }
        }
        QHBoxLayout* row = nullptr;
        QPushButton* button = card(QStringLiteral("userCard"), user.id, parent, &row);
        auto* picture = new QLabel(button);
        picture->setPixmap(avatar(user));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(picture);
        row->addLayout(textColumn(user.name, roleName, button), 1);
        row->addWidget(chip(user.isActive ? QStringLiteral("Active") : QStringLiteral("Inactive"), button));
        // The user is captured by value because the local list is gone by the time of a click. The
        // sheet therefore starts from the user as drawn on the card.
        connect(button, &QPushButton::clicked, this, [this, user] { openUserSheet(user); });
        users_->addWidget(button);
    }
}

// Works like rebuildUsers, but an empty role list simply leaves the tab blank.
void UserManagementScreen::rebuildRoles()
{
    clear(roles_);
    QWidget* parent = roles_->parentWidget();
    for (const AppRole& role : container_.read(appRolesProvider).valueOr({})) {
        QHBoxLayout* row = nullptr;
        QPushButton* button = card(QStringLiteral("roleCard"), role.id, parent, &row);
        auto* icon = new QLabel(button);
        icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(24, 24));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        row->addLayout(textColumn(role.name, counted(role.permissionCount(), QStringLiteral("permission"), QStringLiteral("permissions")),
                           button),
            1);
        if (role.isSystem)
            row->addWidget(chip(QStringLiteral("System"), button));
        row->addWidget(plain(QStringLiteral("›"), button));
        connect(button, &QPushButton::clicked, this, [this, role] { openRoleSheet(role); });
        roles_->addWidget(button);
    }
}

// An empty optional opens the sheet for a new user. The screen, not the card, is the sheet's
// parent, so a rebuild that deletes the cards leaves an open sheet alone. open() returns at once,
// without waiting for the sheet to close.
void UserManagementScreen::openUserSheet(std::optional<AppUser> user)
{
    (new UserEditSheet(container_, std::move(user), this))->open();
}

// Same pattern as openUserSheet: no role means a new one.
void UserManagementScreen::openRoleSheet(std::optional<AppRole> role)
{
    (new RoleEditSheet(container_, std::move(role), this))->open();
}

} // namespace ravelin::auth
