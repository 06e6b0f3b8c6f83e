#pragma once

#include "models/bar/bar_menu_config.h"
#include "models/online_store/catalogue.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::bar {

// "Categorise Shopify types": every product type of the bar products (whatever their
// stock) with how many products have it, each with the menu section that takes it
// now, which can be changed, set to none or made a new section. The products without
// a type are listed by name. Every change shows at once.
class CategoriseTypesDialog : public QDialog {
    Q_OBJECT
public:
    // A section a type can be given to.
    struct SectionRef {
        QString menuId;
        QString heading;
        bool operator==(const SectionRef&) const = default;
    };
    struct Choice {
        QString label;
        std::optional<SectionRef> section; // none: "Unassigned"
    };
    struct TypeCount {
        QString type;
        int count = 0;
        bool operator==(const TypeCount&) const = default;
    };

    CategoriseTypesDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The trimmed types with their counts, in plain character-code order.
    static QList<TypeCount> typeCounts(const Catalogue& products);
    // The display names of the products without a type, ignoring case in their order.
    static QStringList untypedNames(const Catalogue& products);
    // "Unassigned", then every section: the menu's title without " Menu", its group
    // heading when it has one and its heading, joined by "  ›  ".
    static QList<Choice> choices(const BarMenuConfig& config);
    // The first section, menus and sections in order, that takes the type.
    static std::optional<SectionRef> sectionOf(const BarMenuConfig& config, const QString& type);

    // The drop-down of a type's row; null when the type is not listed.
    QComboBox* choiceFor(const QString& type) const;
    // Gives the type to the choice at the row of its drop-down (the last row is "New
    // category…").
    void choose(const QString& type, int row);

private:
    void redraw();

    state::ProviderContainer& container_;
    QVBoxLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace ravelin::bar
