#include "screens/suppliers/mapping_config_screen.h"

#include "design/widgets/material_icon.h"
#include "screens/suppliers/mapping_config_tabs.h"
#include "widgets/page_header.h"

#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

MappingConfigScreen::MappingConfigScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new ui::PageHeader(QStringLiteral("Matching Configuration"), ui::PageHeader::Back::None, this);
    layout->addWidget(header);
    tabs_ = new QTabWidget(this);
    const QColor ink = palette().color(QPalette::ButtonText);
    distilleries_ = new SimpleListTab(container, knownDistilleriesList(), tabs_);
    bottlers_ = new SimpleListTab(container, independentBottlersList(), tabs_);
    aliases_ = new AliasesTab(container, tabs_);
    tabs_->addTab(distilleries_, ui::materialIcon(QStringLiteral("local_bar"), ink, 18), QStringLiteral("Distilleries"));
    tabs_->addTab(bottlers_, ui::materialIcon(QStringLiteral("business"), ink, 18), QStringLiteral("Bottlers"));
    tabs_->addTab(aliases_, ui::materialIcon(QStringLiteral("swap_horiz"), ink, 18), QStringLiteral("Aliases"));
    layout->addWidget(tabs_, 1);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showMappingConfigHelp(this); });
}

QToolButton* MappingConfigScreen::helpButton() const { return findChild<ui::PageHeader*>()->helpButton(); }

QList<HelpSection> mappingConfigHelp()
{
    return {
        {QStringLiteral("Distilleries & Brands"),
            QStringLiteral("These names are used to cut the distillery off the start of a product name before names are "
                           "compared. With \"Caol Ila\" in the list, \"Caol Ila 10yr 1st Fill Bourbon 50cl\" is read as "
                           "distillery Caol Ila, and the expression and size are matched separately. Add any brand or "
                           "distillery name a supplier uses that is not yet recognised. The name must match the start of "
                           "the product name exactly, so use the spelling of the price sheet.")},
        {QStringLiteral("Independent Bottlers"),
            QStringLiteral("These names are stripped from the very start of a product name before the distillery is "
                           "matched. With \"Blind Summit\" in the list, \"Blind Summit Caol Ila 10yr\" is read as bottler "
                           "Blind Summit with the rest \"Caol Ila 10yr\". Add the name exactly as it is on the supplier's "
                           "price sheet. Longer names always take priority over shorter ones.")},
        {QStringLiteral("Distillery Aliases"),
            QStringLiteral("Maps other spellings to one canonical name so that they compare as equal. With \"Glendronach\" "
                           "and \"Glen Dronach\" as aliases of \"GlenDronach\", all three spellings are the same distillery "
                           "in matching. First add the canonical (preferred) name, then expand it and add the spellings "
                           "suppliers or the online store use.")},
    };
}

void showMappingConfigHelp(QWidget* context)
{
    showHelpDialog(context, QStringLiteral("Matching Configuration"), mappingConfigHelp());
}

} // namespace ravelin::suppliers
