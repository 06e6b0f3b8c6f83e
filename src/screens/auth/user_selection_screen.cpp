/*
 * Shows a centred column with a heading, rows of tiles for the active users and an override
 * button. The constructor creates the tile container, subscribes to the user provider and fills
 * the tiles once; later changes rebuild all rows from the provider's current value. A tile click
 * opens the PIN dialog with a copy of that user, and the override button opens its own dialog.
 * Neither result is handled here.
 */
#include "screens/auth/user_selection_screen.h"

#include "providers/accounts/staff_providers.h"
#include "screens/auth/admin_override_dialog.h"
#include "screens/auth/pin_dialog.h"
#include "screens/auth/user_tile.h"
#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::auth {

namespace {
constexpr int kMaxWidth = 640;
// Whole tiles that fit the column: 640 / 120 gives 5. They take 600 pixels, which leaves 40 for
// the spacing between them.
constexpr int kTilesPerRow = kMaxWidth / UserTile::kWidth;
} // namespace

UserSelectionScreen::UserSelectionScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("userSelectionScreen"));
    auto* outer = new QHBoxLayout(this);
    auto* column = new QWidget(this);
    column->setMaximumWidth(kMaxWidth);
    outer->addStretch(1);
    // With stretch 100 against 1 on each side, the column takes nearly all the width until it
    // reaches its maximum. On a wider window the two side stretches share the rest equally, which
    // keeps it centred.
    outer->addWidget(column, 100);
    outer->addStretch(1);
    auto* layout = new QVBoxLayout(column);
    // One part of the spare height goes above the content and two parts go below the override
    // button, so the content sits a little above the middle.
    layout->addStretch(1);

    auto* heading = new QLabel(QStringLiteral("Who are you?"), column);
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.6);
    heading->setFont(headingFont);
    auto* line = new QLabel(QStringLiteral("Select your name, then enter your PIN."), column);
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addWidget(line);

    tiles_ = new QWidget(column);
    tileRows_ = new QVBoxLayout(tiles_);
    layout->addWidget(tiles_);

    auto* overrideButton = new QToolButton(column);
    overrideButton->setObjectName(QStringLiteral("adminOverrideButton"));
    overrideButton->setText(QStringLiteral("Admin override"));
    overrideButton->setIcon(style()->standardIcon(QStyle::SP_VistaShield));
    overrideButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    overrideButton->setAutoRaise(true);
    layout->addWidget(overrideButton, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    connect(overrideButton, &QToolButton::clicked, this, &UserSelectionScreen::openOverride);

    users_ = container_.listen(appUsersProvider, [this](const auto&, const auto&) { rebuildTiles(); }, false, this);
    rebuildTiles();
}

// Replaces all tile rows. Inactive users are filtered out first, so the row arithmetic below
// counts only the tiles really shown.
void UserSelectionScreen::rebuildTiles()
{
    while (QLayoutItem* item = tileRows_->takeAt(0)) {
        // A row is a nested layout, and deleting a layout does not delete the widgets it arranges.
        // The tiles are therefore deleted first, then the row itself as the item. The empty notice
        // is a direct widget and takes the path after this block.
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    QList<AppUser> active;
    for (const AppUser& user : container_.read(appUsersProvider).valueOr({})) {
        if (user.isActive)
            active.append(user);
    }
    // Reached when there are no users, when all are inactive and when the provider holds no value.
    if (active.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("No active users configured. Ask your administrator."), tiles_);
        empty->setObjectName(QStringLiteral("noActiveUsers"));
        empty->setTextFormat(Qt::PlainText);
        empty->setAlignment(Qt::AlignCenter);
        tileRows_->addWidget(empty);
        return;
    }
    QHBoxLayout* row = nullptr;
    for (qsizetype i = 0; i < active.size(); ++i) {
        // Starts a row at indexes 0, 5, 10 and so on. Seven users give one row of five and one of
        // two.
        if (i % kTilesPerRow == 0) {
            row = new QHBoxLayout;
            row->addStretch(1);
            tileRows_->addLayout(row);
        }
        auto* tile = new UserTile(active[i], tiles_);
        // Captures a copy of the user, since the list is local to this call.
        connect(tile, &UserTile::clicked, this, [this, user = active[i]] { openPin(user); });
        row->addWidget(tile);
        // The closing stretch balances the one that opened the row, so a short last row is centred
        // too. With seven users it is added after indexes 4 and 6.
        if (i % kTilesPerRow == kTilesPerRow - 1 || i == active.size() - 1)
            row->addStretch(1);
    }
}

void UserSelectionScreen::openPin(const AppUser& user) { (new PinDialog(container_, user, this))->open(); }

void UserSelectionScreen::openOverride() { (new AdminOverrideDialog(container_, this))->open(); }

} // namespace ravelin::auth
