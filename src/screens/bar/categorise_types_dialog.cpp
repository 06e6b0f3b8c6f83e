/*
 * Lets the user place each product type of the bar's products in a menu section. redraw rebuilds
 * the whole body from the products and the menu config, with one combo box per type, and runs
 * again whenever either provider changes. A pick goes to choose, which turns the row back into a
 * section and starts the change, or opens a dialog for a new category. Both methods build their
 * rows with choices(), so a row number means the same in each as long as the config is the same.
 */
#include "screens/bar/categorise_types_dialog.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/bar/bar_menu_config_provider.h"
#include "providers/online_store/products_provider.h"
#include "screens/bar/add_category_dialog.h"
#include "screens/bar/bar_form_parts.h"
#include "services/bar/bar_menu_render.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::bar {

namespace {

const QString kNewCategory = QStringLiteral("New category\u2026");

// Runs a change of the menus; its failure is said over the context while it is shown.
QCoro::Task<> applyChange(QPointer<QWidget> context, QCoro::Task<> change)
{
    try {
        co_await std::move(change);
    } catch (const std::exception& e) {
        // The change may end after the dialog has closed; its failure then has nowhere to be shown
        // and is dropped.
        if (context)
            ui::showTransientMessage(context, errorMessage(e), ui::MessageTone::Error);
    }
}

} // namespace

QList<CategoriseTypesDialog::TypeCount> CategoriseTypesDialog::typeCounts(const Catalogue& products)
{
    // The map joins equal types and hands them out sorted by name. Types are trimmed but case
    // counts: "Gin", "Gin " and "gin" give "Gin" 2 and "gin" 1.
    QMap<QString, int> counts;
    for (const ProductRecord& product : products) {
        const QString type = product->productType.value_or(QString()).trimmed();
        if (!type.isEmpty())
            ++counts[type];
    }
    QList<TypeCount> out;
    for (auto entry = counts.begin(); entry != counts.end(); ++entry)
        out.append({entry.key(), entry.value()});
    return out;
}

QStringList CategoriseTypesDialog::untypedNames(const Catalogue& products)
{
    QStringList names;
    for (const ProductRecord& product : products) {
        // The same trimmed test as in typeCounts, turned round, so each product is either counted
        // under a type or named here.
        if (product->productType.value_or(QString()).trimmed().isEmpty())
            names.append(barMenuLineName(product->title));
    }
    // Case is ignored in the sorting, and names that differ only in case keep the order of the
    // catalogue.
    std::stable_sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QList<CategoriseTypesDialog::Choice> CategoriseTypesDialog::choices(const BarMenuConfig& config)
{
    // "Unassigned" must stay in row 0: redraw falls back to that row, and its missing section
    // tells choose to clear the assignment.
    QList<Choice> out{{QStringLiteral("Unassigned"), std::nullopt}};
    for (const BarMenuDef& menu : config.menus) {
        for (const BarMenuSection& section : menu.sections) {
            // Builds the path shown in the combo box. A menu "Whisky Menu" with group "Scotch" and
            // heading "Islay" reads "Whisky  ›  Scotch  ›  Islay"; without a group the middle part
            // is left out.
            QStringList parts{QString(menu.title).remove(QStringLiteral(" Menu"))};
            if (section.groupHeading)
                parts.append(*section.groupHeading);
            parts.append(section.heading);
            out.append({parts.join(QStringLiteral("  \u203A  ")), SectionRef{menu.id, section.heading}});
        }
    }
    return out;
}

std::optional<CategoriseTypesDialog::SectionRef> CategoriseTypesDialog::sectionOf(
    const BarMenuConfig& config, const QString& type)
{
    for (const BarMenuDef& menu : config.menus) {
        for (const BarMenuSection& section : menu.sections) {
            // The first match in the order of the menus wins, so a type that fits two sections is
            // shown under the earlier one.
            if (sectionMatchesType(section, type))
                return SectionRef{menu.id, section.heading};
        }
    }
    return std::nullopt;
}

CategoriseTypesDialog::CategoriseTypesDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container)
{
    setObjectName(QStringLiteral("categoriseTypesDialog"));
    setWindowTitle(QStringLiteral("Categorise Shopify types"));
    resize(560, 640);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Categorise Shopify types"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(scroll);
    body_ = new QVBoxLayout(content_);
    scroll->setWidget(content_);
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(done);
    column->addLayout(actions);
    const auto again = [this](const auto&) { redraw(); };
    // Neither follower draws at once; the single redraw below fills the dialog after both are in
    // place.
    ui::follow(this, container_, barMenuConfigProvider, again, ui::Now::No);
    ui::follow(this, container_, barProductsProvider, again, ui::Now::No);
    redraw();
}

void CategoriseTypesDialog::redraw()
{
    clearRows(body_);
    // Products that are not loaded count as none, which leads to the "No bar products found" text
    // below.
    const Catalogue products = container_.read(barProductsProvider).valueOr({});
    const BarMenuConfig config = container_.read(barMenuConfigProvider).config;
    const QList<TypeCount> types = typeCounts(products);
    const QStringList untyped = untypedNames(products);
    if (types.isEmpty() && untyped.isEmpty()) {
        body_->addWidget(ui::plainLabel(QStringLiteral("No bar products found. Download products first."), content_));
        body_->addStretch(1);
        return;
    }
    body_->addWidget(ui::plainLabel(QStringLiteral("Map each Shopify \"Type\" (with its item count) to a menu section. "
                                               "Well-named types like \"Whisky - Lowland\" are placed automatically."),
        content_));
    // Products without a type cannot be mapped by type, so they are named in a panel of their own
    // and get no combo box.
    if (!untyped.isEmpty()) {
        auto* panel = new QFrame(content_);
        panel->setObjectName(QStringLiteral("noTypePanel"));
        panel->setFrameShape(QFrame::StyledPanel);
        auto* lines = new QVBoxLayout(panel);
        auto* heading = new QHBoxLayout;
        auto* warning = new QLabel(panel);
        warning->setPixmap(ui::materialPixmap(QStringLiteral("warning_amber"), 18, palette().color(QPalette::WindowText)));
        heading->addWidget(warning);
        heading->addWidget(ui::plainLabel(QStringLiteral("No Type set (%1)").arg(untyped.size()), panel), 1);
        lines->addLayout(heading);
        lines->addWidget(ui::plainLabel(QStringLiteral("These bar products have no Shopify \"Type\", so they can't be placed "
                                                   "on a menu here. Set a Type on each in Shopify (e.g. \"Whisky - "
                                                   "Speyside\"), then re-download products."),
            panel));
        for (const QString& name : untyped)
            lines->addWidget(ui::plainLabel(QStringLiteral("\u2022 ") + name, panel));
        body_->addWidget(panel);
    }
    // Built once and shared by all the rows, since the sections on offer do not depend on the
    // type.
    const QList<Choice> options = choices(config);
    const QIcon add = ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::WindowText), 18);
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(content_);
            divider->setFrameShape(QFrame::HLine);
            body_->addWidget(divider);
        }
        const TypeCount& entry = types[i];
        auto* row = new QWidget(content_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(ui::plainLabel(QStringLiteral("%1  (%2)").arg(entry.type).arg(entry.count), row), 1);
        auto* combo = new QComboBox(row);
        // choiceFor finds the box by this name, so it has to be the exact type.
        combo->setObjectName(entry.type);
        combo->setMaximumWidth(300);
        // Sizes the box for about 20 characters instead of its longest path, so long paths cannot
        // widen the dialog. The tooltip on each item gives the path in full.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(20);
        const std::optional<SectionRef> current = sectionOf(config, entry.type);
        // Stays at row 0, "Unassigned", when no section matches the type.
        int selected = 0;
        for (qsizetype c = 0; c < options.size(); ++c) {
            combo->addItem(options[c].label);
            combo->setItemData(int(c), options[c].label, Qt::ToolTipRole);
            if (options[c].section == current)
                selected = int(c);
        }
        // Added after all the options, so its row equals options.size(); choose recognises it by
        // that number.
        combo->addItem(add, kNewCategory);
        combo->setCurrentIndex(selected);
        const QString type = entry.type;
        // activated fires for the user's picks and not for setCurrentIndex, so drawing the rows
        // does not send changes. The type is copied because the list it comes from ends with
        // redraw.
        connect(combo, &QComboBox::activated, this, [this, type](int index) { choose(type, index); });
        line->addWidget(combo);
        body_->addWidget(row);
    }
    body_->addStretch(1);
}

// Gives null when no row is drawn for the type.
QComboBox* CategoriseTypesDialog::choiceFor(const QString& type) const { return content_->findChild<QComboBox*>(type); }

void CategoriseTypesDialog::choose(const QString& type, int row)
{
    const BarMenuConfig config = container_.read(barMenuConfigProvider).config;
    const QList<Choice> options = choices(config);
    BarMenuConfigNotifier& menus = container_.notifier(barMenuConfigProvider);
    // Rows within the options are real sections or "Unassigned". For the latter, heading and menu
    // id are both passed as nullopt.
    if (row >= 0 && row < options.size()) {
        const std::optional<SectionRef>& section = options[row].section;
        platform::startDetached(applyChange(QPointer<QWidget>(this),
                                    section ? menus.assignType(type, section->heading, section->menuId)
                                            : menus.assignType(type, std::nullopt, std::nullopt)),
            QStringLiteral("bar-menu-assign"));
        return;
    }
    // Besides the options only the "New category…" row means anything; another number, such as -1,
    // is ignored.
    if (row != options.size())
        return;
    // open() returns at once, so the dialog lives on the heap and deletes itself on closing. Its
    // result is read in the finished handler, while it still exists.
    auto* dialog = new AddCategoryDialog(config.menus, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, dialog, type] {
        if (const std::optional<NewCategory>& made = dialog->category()) {
            platform::startDetached(applyChange(QPointer<QWidget>(this),
                                        container_.notifier(barMenuConfigProvider)
                                            .addSectionAndAssign(made->menuId, made->groupHeading, made->heading, type)),
                QStringLiteral("bar-menu-add-section"));
        } else {
            // Cancelling changes no config, so nothing else would trigger a redraw and the box
            // would go on showing "New category…". Drawing again puts back the type's real
            // section.
            redraw();
        }
    });
    dialog->open();
}

} // namespace ravelin::bar
