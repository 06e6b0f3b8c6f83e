#include "screens/suppliers/brands_prices_tab.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "screens/suppliers/price_list_standing_banner.h"
#include "screens/suppliers/removable_chip.h"
#include "screens/suppliers/section_card.h"
#include "widgets/clamped_label.h"
#include "widgets/discard_later.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/toolbar_button.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravelin::suppliers {

namespace {

constexpr int kBrandsIconSize = 18;

QFont smaller(QFont font, double by = 0.85)
{
    font.setPointSizeF(font.pointSizeF() * by);
    return font;
}

QColor grey(const QWidget* widget) { return widget->palette().color(QPalette::PlaceholderText); }

void colourText(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The text with the first letter of each word in capitals.
QString wordsCapitalised(QString text)
{
    bool wordStart = true;
    for (QChar& c : text) {
        if (c.isSpace()) {
            wordStart = true;
        } else {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        }
    }
    return text;
}

// A button filled with the theme's primary colour, its icon and text in the colour
// meant for text on it.
QPushButton* filledButton(const QString& icon, const QString& text, QWidget* parent)
{
    QPalette colours = parent->palette();
    colours.setColor(QPalette::Button, colours.color(QPalette::Highlight));
    colours.setColor(QPalette::ButtonText, colours.color(QPalette::HighlightedText));
    auto* button = new QPushButton(ui::materialIcon(icon, colours.color(QPalette::ButtonText), kBrandsIconSize), text, parent);
    button->setPalette(colours);
    button->setAutoDefault(false);
    return button;
}

QToolButton* brandsIconButton(const QString& icon, const QString& tip, const QColor& colour, QWidget* parent)
{
    QToolButton* button = ui::toolbarButton(icon, tip, parent, kBrandsIconSize);
    button->setIcon(ui::materialIcon(icon, colour, kBrandsIconSize));
    return button;
}

} // namespace

QString priceListFileIcon(const QString& path)
{
    const qsizetype point = path.lastIndexOf(u'.');
    const QString kind = (point < 0 ? path : path.mid(point + 1)).toLower();
    if (kind == QLatin1String("pdf"))
        return QStringLiteral("picture_as_pdf");
    if (kind == QLatin1String("xlsx") || kind == QLatin1String("xls"))
        return QStringLiteral("table_chart");
    if (kind == QLatin1String("csv"))
        return QStringLiteral("grid_on");
    return QStringLiteral("attach_file");
}

BrandsPricesTab::BrandsPricesTab(Actions actions, std::function<QDateTime()> clock, QWidget* parent)
    : QScrollArea(parent), actions_(std::move(actions)), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("brandsPricesTab"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(16);

    auto* brands = new SectionCard(QStringLiteral("Brands"), QStringLiteral("sell"), page);
    auto* entry = new QHBoxLayout;
    brandInput_ = new QLineEdit(brands);
    brandInput_->setObjectName(QStringLiteral("brandInput"));
    brandInput_->setPlaceholderText(QStringLiteral("Add brand…"));
    connect(brandInput_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString capitalised = wordsCapitalised(text);
        if (capitalised == text)
            return;
        const int cursor = brandInput_->cursorPosition();
        brandInput_->setText(capitalised);
        brandInput_->setCursorPosition(cursor);
    });
    connect(brandInput_, &QLineEdit::returnPressed, this, [this] { actions_.addBrand(); });
    entry->addWidget(brandInput_, 1);
    QPushButton* add = filledButton(QStringLiteral("add"), QStringLiteral("Add"), brands);
    add->setObjectName(QStringLiteral("brandAdd"));
    connect(add, &QPushButton::clicked, this, [this] { actions_.addBrand(); });
    entry->addWidget(add);
    brands->addChildLayout(entry);
    brandChips_ = new QWidget(brands);
    brandChips_->setObjectName(QStringLiteral("brandChips"));
    brandFlow_ = new ui::FlowLayout(brandChips_, 6);
    brandFlow_->setContentsMargins(0, 0, 0, 0);
    brands->addChild(brandChips_);
    column->addWidget(brands);

    auto* lists = new SectionCard(QStringLiteral("Price Lists"), QStringLiteral("attach_money"), page);
    import_ = filledButton(QStringLiteral("upload"), QStringLiteral("Import Price Sheet"), lists);
    import_->setObjectName(QStringLiteral("priceSheetImport"));
    import_->hide();
    connect(import_, &QPushButton::clicked, this, [this] {
        if (importable_ && actions_.import)
            actions_.import();
    });
    lists->addAction(import_);
    attach_ = new QPushButton(ui::materialIcon(QStringLiteral("attach_file"), palette().color(QPalette::ButtonText), kBrandsIconSize),
        QStringLiteral("Attach"), lists);
    attach_->setObjectName(QStringLiteral("priceListAttach"));
    attach_->setAutoDefault(false);
    connect(attach_, &QPushButton::clicked, this, [this] { actions_.attach(); });
    lists->addAction(attach_);
    banner_ = new PriceListStandingBanner(lists);
    lists->addChild(banner_);
    priceListRows_ = new QWidget(lists);
    priceListRows_->setObjectName(QStringLiteral("priceListRows"));
    priceListColumn_ = new QVBoxLayout(priceListRows_);
    priceListColumn_->setContentsMargins(0, 0, 0, 0);
    priceListColumn_->setSpacing(4);
    lists->addChild(priceListRows_);
    noPriceLists_ = ui::plainLabel(QStringLiteral("No price lists added. Tap \"Import Price Sheet\" to read prices from a "
                                                  "file, or \"Attach\" to link a PDF or spreadsheet."),
        lists);
    noPriceLists_->setFont(smaller(noPriceLists_->font()));
    colourText(noPriceLists_, grey(this));
    lists->addChild(noPriceLists_);
    column->addWidget(lists);
    column->addStretch(1);
    setWidget(page);
    showLists({}, {});
}

void BrandsPricesTab::showLists(const QStringList& brands, const QList<PriceListRef>& priceLists)
{
    while (QLayoutItem* item = brandFlow_->takeAt(0)) {
        ui::discardLater(item->widget());
        delete item;
    }
    for (const QString& brand : brands) {
        auto* chip = new RemovableChip(brand, brandChips_);
        chip->removeButton()->setObjectName(QStringLiteral("brandRemove"));
        connect(chip, &RemovableChip::removeClicked, this, [this, brand] { actions_.removeBrand(brand); });
        brandFlow_->addWidget(chip);
    }
    brandChips_->setVisible(!brands.isEmpty());

    priceLists_ = priceLists;
    while (QLayoutItem* item = priceListColumn_->takeAt(0)) {
        ui::discardLater(item->widget());
        delete item;
    }
    for (const PriceListRef& ref : priceLists_)
        priceListColumn_->addWidget(priceListRow(ref));
    priceListRows_->setVisible(!priceLists_.isEmpty());
    noPriceLists_->setVisible(priceLists_.isEmpty());
    refreshBanner();
}

QWidget* BrandsPricesTab::priceListRow(const PriceListRef& ref)
{
    auto* row = new QWidget(priceListRows_);
    row->setObjectName(QStringLiteral("priceListRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* kind = new QLabel(row);
    kind->setObjectName(QStringLiteral("priceListKind"));
    kind->setProperty("iconName", priceListFileIcon(ref.filePath));
    kind->setPixmap(ui::materialPixmap(priceListFileIcon(ref.filePath), 24, palette().color(QPalette::Highlight),
        devicePixelRatioF()));
    layout->addWidget(kind, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(ui::plainLabel(ref.label.isEmpty() ? QFileInfo(ref.filePath).fileName() : ref.label, row));
    auto* path = new ui::ClampedLabel(ref.filePath, 1, row);
    path->setFont(smaller(path->font()));
    colourText(path, grey(this));
    texts->addWidget(path);
    layout->addLayout(texts, 1);
    const QString id = ref.id;
    const QColor buttonColour = palette().color(QPalette::ButtonText);
    QToolButton* reimport = brandsIconButton(QStringLiteral("upload"), QStringLiteral("Re-import (remembers mapping)"), buttonColour, row);
    reimport->setObjectName(QStringLiteral("priceSheetReimport"));
    reimport->setVisible(importable_ && actions_.reimport);
    connect(reimport, &QToolButton::clicked, this, [this, id] {
        if (importable_ && actions_.reimport)
            actions_.reimport(id);
    });
    layout->addWidget(reimport);
    QToolButton* open = brandsIconButton(QStringLiteral("open_in_new"), QStringLiteral("Open file"), buttonColour, row);
    open->setObjectName(QStringLiteral("priceListOpen"));
    connect(open, &QToolButton::clicked, this, [this, filePath = ref.filePath] { actions_.openFile(filePath); });
    layout->addWidget(open);
    QToolButton* remove = brandsIconButton(QStringLiteral("delete"), QStringLiteral("Remove"), design::errorColour(palette()), row);
    remove->setObjectName(QStringLiteral("priceListRemove"));
    connect(remove, &QToolButton::clicked, this, [this, id] { actions_.removePriceList(id); });
    layout->addWidget(remove);
    return row;
}

void BrandsPricesTab::setImportable(bool importable)
{
    importable_ = importable;
    import_->setVisible(importable_ && actions_.import);
    for (QToolButton* button : priceListRows_->findChildren<QToolButton*>(QStringLiteral("priceSheetReimport")))
        button->setVisible(importable_ && actions_.reimport);
}

void BrandsPricesTab::setStanding(const std::optional<PriceListStanding>& standing)
{
    standing_ = standing;
    refreshBanner();
}

void BrandsPricesTab::refreshBanner() { banner_->setStanding(standing_, clock_()); }

} // namespace ravelin::suppliers
