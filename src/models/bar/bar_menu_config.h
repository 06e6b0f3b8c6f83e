#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace ravelin {

// One section of a printed bar menu: its heading, the group heading printed over a run
// of sections, and the product types assigned to it by hand.
struct BarMenuSection {
    static inline const QString kGroupHeading = QStringLiteral("groupHeading");
    static inline const QString kHeading = QStringLiteral("heading");
    static inline const QString kProductTypes = QStringLiteral("productTypes");

    std::optional<QString> groupHeading;
    QString heading;
    QStringList productTypes;

    bool operator==(const BarMenuSection&) const = default;

    // The group heading only when present, the types only when there are some.
    QVariantMap toMap() const;
    // Throws ravelin::Error without a text heading.
    static BarMenuSection fromMap(const QVariantMap& map);
};

// One printed menu.
struct BarMenuDef {
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kTitle = QStringLiteral("title");
    static inline const QString kSubtitle = QStringLiteral("subtitle");
    static inline const QString kDisclaimer = QStringLiteral("disclaimer");
    static inline const QString kSections = QStringLiteral("sections");

    // The menu's key; also part of its PDF's file name.
    QString id;
    QString title;
    QString subtitle;
    QString disclaimer;
    QList<BarMenuSection> sections;

    bool operator==(const BarMenuDef&) const = default;

    QVariantMap toMap() const;
    // Throws ravelin::Error without a text id or for a section it cannot read;
    // entries of the sections that are not maps are skipped.
    static BarMenuDef fromMap(const QVariantMap& map);
};

// The structure of the bar's printed menus, one document per store
// ("bar_menu_config/config"): the menus in their order.
struct BarMenuConfig {
    static inline const QString kMenus = QStringLiteral("menus");

    QList<BarMenuDef> menus;

    bool operator==(const BarMenuConfig&) const = default;

    // The two built-in menus, "whisky" and "other", used while the store has none.
    static BarMenuConfig defaults();

    // The type (trimmed) listed by the one target section (by the menu's id and the
    // section's heading, exactly) and by no other: taken out of every other section
    // that lists it (trimmed, ignoring case), appended to the target unless listed
    // there already. With no menu id given it is taken out of every section. A blank
    // type changes nothing.
    BarMenuConfig withTypeAssignedTo(
        const QString& type, const std::optional<QString>& heading, const std::optional<QString>& menuId) const;
    // The section appended to the menu of that id, unless the menu already has a
    // heading equal to its heading (trimmed, ignoring case).
    BarMenuConfig withSectionAdded(const QString& menuId, const BarMenuSection& section) const;

    QVariantMap toMap() const;
    // Entries of the list that are not maps are skipped; throws ravelin::Error for a
    // menu or section it cannot read.
    static BarMenuConfig fromMap(const QVariantMap& map);
};

} // namespace ravelin
