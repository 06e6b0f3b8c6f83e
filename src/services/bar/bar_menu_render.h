#pragma once

#include "models/bar/bar_menu_config.h"
#include "models/online_store/catalogue.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// One product on a printed menu: its display name and the price of its first variant
// in whole pence (none without a variant, or when its price is not a decimal number).
struct BarMenuLine {
    QString name;
    std::optional<qint64> pricePence;

    bool operator==(const BarMenuLine&) const = default;
};

// A section of a menu that has products on it, its lines sorted by name.
struct BarMenuRenderSection {
    std::optional<QString> groupHeading;
    QString heading;
    QList<BarMenuLine> lines;

    bool operator==(const BarMenuRenderSection&) const = default;
};

// One printed menu as bar stock makes it: its definition and its sections with lines.
struct BarMenuRender {
    BarMenuDef menu;
    QList<BarMenuRenderSection> sections;

    bool operator==(const BarMenuRender&) const = default;
};

// A product type no section takes, with how many bar products have it.
struct UnassignedType {
    static inline const QString kNoType = QStringLiteral("(no type)");

    QString type;
    int count = 0;

    bool operator==(const UnassignedType&) const = default;
};

// Every configured menu as rendered, and the types left off them, most products first.
struct BarMenusRender {
    QList<BarMenuRender> menus;
    QList<UnassignedType> unassigned;

    bool operator==(const BarMenusRender&) const = default;
};

// Whether the section takes products of the type: the type (trimmed, lower-cased,
// blanks made single) is listed by the section, or is its heading, or its heading
// without a last category noun (gin, rum, whisky, whiskey, vodka, wine), also with a
// last "s" dropped from either side of four or more letters; a type with a spaced
// dash ("Whisky - Islay") is also tried by its last part.
bool sectionMatchesType(const BarMenuSection& section, const QString& type);

// A bar product's name on a menu: its title without the bar's name and hyphen at the
// start and without the shot measure (2.5cl, 25ml), blanks made single.
QString barMenuLineName(const QString& title);

// The menus of the configuration filled from the bar products in catalogue order:
// each product goes to the first section (menus and sections in order) that takes its
// type, or counts as unassigned. With a bar location given, a product with a tracked
// variant and less than 1 available there is left out. Lines are sorted by name
// ignoring case, keeping catalogue order among equal names.
BarMenusRender renderBarMenus(
    const BarMenuConfig& config, const Catalogue& barProducts, const std::optional<QString>& barLocationId);

} // namespace ravelin
