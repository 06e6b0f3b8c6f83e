/*
 * Draws the wide navigation in one of two forms: the normal list with collapsible groups and a
 * footer, or a customise view whose rows are dragged into a new order. Both come from rebuild(),
 * which makes a fresh body and footer out of entries_, the mode flags and the container, so
 * handlers change state and let a rebuild show it. The scroll position is carried across, and a
 * picked link is held at the height where it was clicked. New orders are saved through a provider
 * and show here once setNavigation() delivers the reordered entries. The full sync runs as a
 * detached coroutine that may outlive the sidebar.
 */
#include "screens/shell/full_sidebar.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/branding_provider.h"
#include "providers/full_data_sync.h"
#include "providers/shell/nav_order_provider.h"
#include "providers/shell/shell_routes.h"
#include "providers/accounts/staff_providers.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/shell/nav_badges.h"
#include "screens/shell/nav_tile.h"
#include "state/provider_container.h"
#include "widgets/discard_later.h"
#include "widgets/drag_reorder_list.h"
#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

namespace ravelin::shell {

namespace {

QLabel* plain(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // By default a QLabel guesses the format, and a shop or user name that looks like markup would
    // be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A row of the customise view: icon, label and a drag handle at the end.
QWidget* reorderRow(const QString& icon, const QString& label, bool emphasised, bool dimmed, QWidget** handle,
    QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("reorderRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 2, 4, 2);
    auto* image = new ui::IconBadge(row);
    image->setIconName(icon);
    QColor colour = row->palette().color(QPalette::WindowText);
    if (dimmed)
        colour.setAlphaF(0.5);
    // Emphasis wins over dimming: an emphasised row has the highlight colour at full strength even
    // if dimmed is set.
    image->setColor(emphasised ? row->palette().color(QPalette::Highlight) : colour);
    auto* text = plain(label, row);
    text->setObjectName(QStringLiteral("reorderLabel"));
    QFont f = text->font();
    f.setWeight(emphasised ? QFont::DemiBold : QFont::Normal);
    text->setFont(f);
    auto* grip = new ui::IconBadge(row);
    grip->setObjectName(QStringLiteral("dragHandle"));
    // The grip is what the callers pass to addRow() as the handle to drag by, so it must take
    // mouse events itself rather than let them through to the row.
    grip->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    grip->setIconName(QStringLiteral("drag_handle"));
    layout->addWidget(image);
    layout->addWidget(text, 1);
    layout->addWidget(grip);
    *handle = grip;
    return row;
}

} // namespace

FullSidebar::FullSidebar(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("fullSidebar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the viewport equally wide whether or not the list
    // overflows, so tiles do not change width when a group opens.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_, 1);

    const auto refresh = [this](const auto&, const auto&) { rebuild(); };
    // These are the providers that the branding header and the user chip read. The constructor
    // itself builds no content: that first happens in setNavigation() or on a change reported
    // here.
    watches_.push_back(container_.listen(brandingProvider, refresh, false, this));
    watches_.push_back(container_.listen(appUsersProvider, refresh, false, this));
    watches_.push_back(container_.listen(currentAppUserProvider, refresh, false, this));
    watches_.push_back(container_.listen(appRolesProvider, refresh, false, this));
    watches_.push_back(container_.listen(adminOverrideActiveProvider, refresh, false, this));
}

void FullSidebar::setNavigation(const Navigation& entries, const QString& activePath, bool showCustomise)
{
    entries_ = entries;
    activePath_ = activePath;
    showCustomise_ = showCustomise;
    // Losing the customise option also ends the mode; otherwise the sidebar would stay in a view
    // it no longer offers.
    if (!showCustomise_)
        reorderMode_ = false;
    rebuild();
}

void FullSidebar::setCustomising(bool on)
{
    // A request to customise is ignored while the option is not offered. Turning it off always
    // works.
    reorderMode_ = on && showCustomise_;
    rebuild();
}

// Looks through the list and the footer alike and returns the first tile with that label. Children
// of a collapsed group have no tile, so they are not found.
NavTile* FullSidebar::tile(const QString& label) const
{
    for (NavTile* t : findChildren<NavTile*>()) {
        if (t->label()->text() == label)
            return t;
    }
    return nullptr;
}

// A label without an entry gives a default pair, so an unknown group counts as collapsed.
bool FullSidebar::isGroupExpanded(const QString& label) const { return expansion_.value(label).second; }

void FullSidebar::setGroupExpanded(const QString& label, bool expanded)
{
    // Entries are created by buildNormal() alone. Without this check the [] below would add one
    // for a label that is no group.
    if (!expansion_.contains(label))
        return;
    expansion_[label].second = expanded;
    rebuild();
}

void FullSidebar::open(const QString& path)
{
    // The picked entry stays where it was picked, whatever opens or closes above it.
    for (const NavTile* t : findChildren<NavTile*>()) {
        // This has to be recorded before openOrFocus(), since the rebuild that uses it may follow
        // directly from that call.
        if (t->property("path").toString() == path && t->isVisible()) {
            picked_ = Picked{path, t->mapTo(scroll_->viewport(), QPoint(0, 0)).y()};
            break;
        }
    }
    container_.notifier(tabManagerProvider).openOrFocus(path);
}

void FullSidebar::rebuild()
{
    // Read before the old body is taken out, because the bar's range and value then change with
    // the content.
    const int scrolled = scroll_->verticalScrollBar()->value();
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    ui::discardLater(footer_);
    footer_ = new QWidget(this);
    auto* footer = new QVBoxLayout(footer_);
    footer->setContentsMargins(0, 4, 0, 4);
    footer->setSpacing(0);
    if (reorderMode_)
        buildCustomise(list, footer);
    else
        buildNormal(list, footer);
    list->addStretch(1);
    // setWidget() would delete the old body at once. A click on a group's header leads here from a
    // tile inside that body, so the body is taken out first and discarded separately.
    ui::discardLater(scroll_->takeWidget());
    scroll_->setWidget(body);
    // Added last, the footer lies below the scroll area and stays in view while the list scrolls.
    static_cast<QVBoxLayout*>(layout())->addWidget(footer_);
    // Laid out now, the new footer shown at once rather than when the layout gets to it,
    // so that the range is the new list's in the room it will have before the place is
    // restored.
    footer_->show();
    layout()->activate();
    list->activate();
    // The body is never smaller than the viewport. A list 900 high in a viewport of 600 gives the
    // bar a range of 0 to 300; without this step the range could still be that of the old list.
    body->resize(scroll_->viewport()->width(), std::max(body->sizeHint().height(), scroll_->viewport()->height()));
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The bar limits the value to its range, so after a group has closed an old place beyond the
    // end becomes the new end.
    bar->setValue(scrolled);
    // The rebuild the pick brings, whenever the navigation gets to it.
    const std::optional<Picked> picked = std::exchange(picked_, std::nullopt);
    // The exchange has already cleared the pick, so it steers one rebuild at most, even if its
    // tile is not found below.
    if (!picked)
        return;
    // Only the scrolled body is searched. A link picked in the footer has no tile here, and the
    // list keeps the place restored above.
    for (NavTile* t : body->findChildren<NavTile*>()) {
        if (t->property("path").toString() != picked->path)
            continue;
        // A tile clicked 120 below the top of the viewport that now lies at 500 in the body sets
        // the bar to 380, which puts it at 120 again. The next line covers a tile that was partly
        // out of view or a value cut off by the range.
        bar->setValue(t->mapTo(body, QPoint(0, 0)).y() - picked->y);
        scroll_->ensureWidgetVisible(t, 0, 0);
        break;
    }
}

QWidget* FullSidebar::brandingHeader()
{
    const BrandingConfig branding = container_.read(brandingProvider);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("brandingHeader"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(12, 12, 12, 4);
    if (branding.logoPath) {
        const QPixmap logo(*branding.logoPath);
        // A file that is missing or cannot be read as an image gives a null pixmap, and the header
        // then shows the name alone.
        if (!logo.isNull()) {
            auto* image = new QLabel(header);
            image->setObjectName(QStringLiteral("brandingLogo"));
            // The logo is fitted into 196 by 72 with its proportions kept: 400 by 100 becomes 196
            // by 49. Smaller images are enlarged in the same way.
            image->setPixmap(logo.scaled(196, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            image->setAlignment(Qt::AlignCenter);
            layout->addWidget(image);
        }
    }
    auto* name = plain(branding.shopName, header);
    name->setObjectName(QStringLiteral("shopName"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    // Room for two wrapped lines: a line spacing of 16 gives 34. What a longer name needs beyond
    // that is cut off.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    layout->addWidget(name);
    layout->addWidget(divider(header));
    return header;
}

NavTile* FullSidebar::linkTile(const NavLink& link, QWidget* parent)
{
    const bool active = isActiveLink(link, activePath_);
    auto* tile = new NavTile(active ? link.activeIcon : link.icon, link.label, parent);
    // open() and rebuild() recognise a tile by this property, so a link tile without it could not
    // be held in place after a click.
    tile->setProperty("path", link.path);
    tile->setSelected(active);
    followCount(tile->icon(), link.path, navigation::BadgePlace::Navigation, container_);
    // The path is copied, since entries_ may be replaced while the tile still exists.
    connect(tile, &NavTile::clicked, this, [this, path = link.path] { open(path); });
    return tile;
}

void FullSidebar::buildNormal(QVBoxLayout* list, QVBoxLayout* footer)
{
    QWidget* body = list->parentWidget();
    list->addWidget(brandingHeader());
    std::optional<NavLink> settings;
    // Collected afresh on each build, so groups that have left the navigation are forgotten along
    // with their state.
    QHash<QString, std::pair<bool, bool>> expansion;
    for (const NavEntry& entry : entries_) {
        if (const auto* link = std::get_if<NavLink>(&entry)) {
            // Held back for the footer, wherever it stands among the entries, so that it does not
            // scroll away with the list.
            if (link->path == kSettingsPath)
                settings = *link;
            else
                list->addWidget(linkTile(*link, body));
            continue;
        }
        const NavGroup& group = std::get<NavGroup>(entry);
        const bool active = isActiveGroup(group, activePath_);
        // A group opens by itself when it becomes active and closes when it stops
        // being so; in between it keeps what the user chose.
        const auto known = expansion_.constFind(group.label);
        // The stored pair is whether the group was active at the last build and whether it was
        // open. A group closed by hand while active has {true, false} and stays closed as long as
        // it is active. Once the user goes elsewhere the first value no longer matches, so the
        // group follows its activity and becomes {false, false}; on becoming active again it
        // opens.
        const bool expanded = known != expansion_.constEnd() && known->first == active ? known->second : active;
        expansion.insert(group.label, {active, expanded});
        auto* header = new NavTile(group.icon, group.label, body);
        header->setProperty("group", group.label);
        header->setEmphasised(active);
        auto* chevron = new ui::IconBadge(header);
        chevron->setIconName(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
        header->addTrailing(chevron);
        // The captured value cannot go stale, because a toggle rebuilds the list and the new
        // header gets a handler with the new value.
        connect(header, &NavTile::clicked, this, [this, label = group.label, expanded] {
            setGroupExpanded(label, !expanded);
        });
        list->addWidget(header);
        if (!expanded)
            continue;
        for (const NavLink& child : group.children) {
            NavTile* tile = linkTile(child, body);
            tile->setIndent(16);
            list->addWidget(tile);
        }
    }
    // Replaced only after the loop, which still needs the previous states.
    expansion_ = expansion;

    const auto users = container_.read(appUsersProvider).valueOr({});
    // A user list without a value is treated as an empty one, and in both cases the chip is left
    // out.
    if (!users.isEmpty())
        footer->addWidget(userChip());

    const QString syncText = syncing_ ? QStringLiteral("Syncing…") : QStringLiteral("Sync all data");
    auto* sync = new NavTile(QStringLiteral("sync"), syncText, footer_);
    sync->setObjectName(QStringLiteral("syncTile"));
    if (syncing_) {
        auto* progress = new QProgressBar(sync);
        // Equal limits of 0 make a QProgressBar show a busy animation instead of a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(18, 18);
        sync->replaceIcon(progress);
        // syncAll() has its own check as well, so the guard does not rest on the tile being
        // disabled.
        sync->setEnabled(false);
    }
    connect(sync, &NavTile::clicked, this, &FullSidebar::syncAll);
    footer->addWidget(sync);

    if (settings)
        footer->addWidget(linkTile(*settings, footer_));
    if (showCustomise_) {
        auto* customise = new NavTile(QStringLiteral("tune"), QStringLiteral("Customise layout"), footer_);
        connect(customise, &NavTile::clicked, this, [this] { setCustomising(true); });
        footer->addWidget(customise);
    }
}

QWidget* FullSidebar::userChip()
{
    const std::optional<AppUser> user = container_.read(currentAppUserProvider);
    std::optional<AppRole> role;
    if (user) {
        // A role id that is not in the list, or a list without a value, leaves role empty, and the
        // chip then has no line for it.
        for (const AppRole& r : container_.read(appRolesProvider).valueOr({})) {
            if (r.id == user->roleId) {
                role = r;
                break;
            }
        }
    }
    auto* chip = new QWidget(footer_);
    chip->setObjectName(QStringLiteral("userChip"));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(12, 6, 8, 6);
    auto* avatar = plain(user ? user->initials() : QStringLiteral("?"), chip);
    avatar->setObjectName(QStringLiteral("userInitials"));
    avatar->setAlignment(Qt::AlignCenter);
    // The fixed 32 by 32 size and the radius of 16 in the style sheet belong together: half the
    // side is what makes the square a circle.
    avatar->setFixedSize(32, 32);
    avatar->setStyleSheet(QStringLiteral("QLabel#userInitials { border-radius: 16px; background: palette(highlight);"
                                         " color: palette(highlighted-text); font-weight: bold; }"));
    layout->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    const QString nameText = user ? user->name : QStringLiteral("No user selected");
    auto* name = plain(nameText, chip);
    name->setObjectName(QStringLiteral("userName"));
    name->setToolTip(ui::plainToolTip(nameText));
    name->setMinimumWidth(0);
    // The name is shortened to 110 pixels so that a long one cannot widen the chip; the tooltip
    // set above has it in full.
    name->setText(name->fontMetrics().elidedText(nameText, Qt::ElideRight, 110));
    texts->addWidget(name);
    // The override's grant names itself, not the role of the user it chose.
    const QString roleText = container_.read(adminOverrideActiveProvider) ? kOverrideRole : role ? role->name : QString();
    if (!roleText.isEmpty()) {
        auto* roleLabel = plain(roleText, chip);
        roleLabel->setObjectName(QStringLiteral("userRole"));
        QFont f = roleLabel->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        roleLabel->setFont(f);
        QPalette p = roleLabel->palette();
        p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
        roleLabel->setPalette(p);
        texts->addWidget(roleLabel);
    }
    layout->addLayout(texts, 1);
    auto* switchUser = new QToolButton(chip);
    switchUser->setObjectName(QStringLiteral("switchUser"));
    switchUser->setToolTip(QStringLiteral("Switch user"));
    switchUser->setIcon(ui::materialIcon(QStringLiteral("switch_account"), palette().color(QPalette::WindowText)));
    switchUser->setAutoRaise(true);
    // This only clears the selected user; no other one is chosen here. The chip itself changes
    // through the listener on currentAppUserProvider.
    connect(switchUser, &QToolButton::clicked, this,
        [this] { container_.notifier(currentAppUserProvider).select(std::nullopt); });
    layout->addWidget(switchUser);
    return chip;
}

void FullSidebar::syncAll()
{
    if (syncing_)
        return;
    // Set before the rebuild, which reads it to show the tile as busy. Any other rebuild during
    // the sync shows the same.
    syncing_ = true;
    rebuild();
    platform::startDetached(runSync(QPointer<FullSidebar>(this)), QStringLiteral("full-sync"));
}

QCoro::Task<> FullSidebar::runSync(QPointer<FullSidebar> self)
{
    // Taken while the sidebar is known to exist, since self may be null after the first wait. The
    // container therefore has to outlive the sync, whereas the sidebar need not.
    state::ProviderContainer& container = self->container_;
    // The clock starts before the sync, so the sync's own time counts towards the minimum: one of
    // 300 ms is followed by a wait of 500 ms, one of 2 s by none.
    QElapsedTimer shown;
    shown.start();
    const FullSyncOutcome outcome = co_await syncAllData(container);
    // "Syncing…" stays for at least its 800 ms, so that a quick sync is seen too.
    if (const qint64 left = kLeastSyncingMs - shown.elapsed(); left > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(left));
    // Checked after the last wait. Nothing below suspends the coroutine, so this one test covers
    // the rest. If the sidebar has gone, the sync has still been done and only its message is
    // dropped.
    if (!self)
        co_return;
    self->syncing_ = false;
    self->rebuild();
    ui::showTransientMessage(
        self->window(), outcome.message, outcome.ok ? ui::MessageTone::Normal : ui::MessageTone::Error);
}

void FullSidebar::buildCustomise(QVBoxLayout* list, QVBoxLayout* footer)
{
    QWidget* body = list->parentWidget();
    auto* band = new QWidget(body);
    auto* bandLayout = new QHBoxLayout(band);
    auto* title = plain(QStringLiteral("Customise"), band);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    auto* done = new QPushButton(QStringLiteral("Done"), band);
    connect(done, &QPushButton::clicked, this, [this] { setCustomising(false); });
    bandLayout->addWidget(title, 1);
    bandLayout->addWidget(done);
    list->addWidget(band);
    auto* hint = plain(QStringLiteral("Drag items to reorder. Groups can also reorder their children."), body);
    hint->setWordWrap(true);
    hint->setContentsMargins(12, 0, 12, 8);
    list->addWidget(hint);

    auto* top = new ui::DragReorderList(body);
    top->setObjectName(QStringLiteral("topReorderList"));
    std::optional<NavLink> settings;
    for (const NavEntry& entry : entries_) {
        QWidget* handle = nullptr;
        if (const auto* link = std::get_if<NavLink>(&entry)) {
            if (link->path == kSettingsPath) {
                settings = *link;
                // Settings gets no row in the list, so it cannot be dragged; it is added to the
                // footer at the end.
                continue;
            }
            const bool active = isActiveLink(*link, activePath_);
            QWidget* row = reorderRow(active ? link->activeIcon : link->icon, link->label, active, false, &handle, top);
            top->addRow(row, handle);
            continue;
        }
        const NavGroup& group = std::get<NavGroup>(entry);
        auto* card = new QFrame(top);
        card->setObjectName(QStringLiteral("reorderGroup"));
        card->setFrameShape(QFrame::StyledPanel);
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(2, 2, 2, 2);
        // The handle in this heading row is registered for the whole card, so dragging it moves
        // the group together with its children.
        cardLayout->addWidget(
            reorderRow(group.icon, group.label, isActiveGroup(group, activePath_), false, &handle, card));
        if (!group.children.isEmpty()) {
            // Each group has a list of its own, so a move is reported with indices within that
            // group and the handler needs just the label to tell which one.
            auto* children = new ui::DragReorderList(card);
            children->setObjectName(QStringLiteral("groupReorderList"));
            children->setProperty("group", group.label);
            for (const NavLink& child : group.children) {
                QWidget* childHandle = nullptr;
                const bool active = isActiveLink(child, activePath_);
                // Children that are not active are dimmed, which sets them apart from the
                // top-level rows.
                QWidget* row = reorderRow(
                    active ? child.activeIcon : child.icon, child.label, active, !active, &childHandle, children);
                children->addRow(row, childHandle);
            }
            connect(children, &ui::DragReorderList::moved, this,
                [this, label = group.label](qsizetype from, qsizetype to) {
                    // Without a resulting order nothing is saved. The move is worked out on
                    // entries_ as it is when the row is dropped, not as it was when the list was
                    // built.
                    if (const auto paths = groupOrderAfterMove(entries_, label, from, to))
                        container_.notifier(navOrderProvider).saveGroupOrder(label, *paths);
                });
            cardLayout->addWidget(children);
        }
        top->addRow(card, handle);
    }
    // The indices are row numbers of the top list, which has no row for Settings, although the
    // entries_ passed along with them still contain it.
    connect(top, &ui::DragReorderList::moved, this, [this](qsizetype from, qsizetype to) {
        container_.notifier(navOrderProvider).saveTopOrder(topOrderAfterMove(entries_, from, to));
    });
    list->addWidget(top);

    if (settings) {
        auto* row = new NavTile(settings->icon, settings->label, footer_);
        auto* pin = new ui::IconBadge(row);
        pin->setIconName(QStringLiteral("push_pin"));
        // Qt shows no tooltip for a widget that lets mouse events through, so the pin has to take
        // them for its hint to appear.
        pin->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        pin->setToolTip(QStringLiteral("Settings is always pinned at the bottom"));
        row->addTrailing(pin);
        // The tile still opens its screen while customising. It carries no "path" property, so
        // open() records no pick for it.
        connect(row, &NavTile::clicked, this, [this] { open(kSettingsPath); });
        footer->addWidget(row);
    }
}

} // namespace ravelin::shell
