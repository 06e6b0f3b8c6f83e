#include "screens/suppliers/brands_prices_tab.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "screens/suppliers/price_list_standing_banner.h"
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

constexpr int kIconSize = 18;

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

// A card with an icon and a bold title on its first row; the title row and the
// content column are handed back for the caller to fill.
struct Card {
    QFrame* frame;
    QHBoxLayout* titleRow;
    QVBoxLayout* content;
};

Card sectionCard(const QString& title, const QString& icon, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("sectionCard"));
    QColor border = frame->palette().color(QPalette::Mid);
    frame->setStyleSheet(QStringLiteral("QFrame#sectionCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(frame->palette().color(QPalette::Base).name(), border.name()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    auto* titleRow = new QHBoxLayout;
    auto* mark = new QLabel(frame);
    mark->setPixmap(ui::materialPixmap(icon, 20, frame->palette().color(QPalette::Highlight), frame->devicePixelRatioF()));
    titleRow->addWidget(mark);
    QLabel* heading = ui::boldPlainLabel(title, frame);
    heading->setWordWrap(false);
    titleRow->addWidget(heading);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto* content = new QVBoxLayout;
    content->setSpacing(8);
    column->addLayout(content);
    return {frame, titleRow, content};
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

QToolButton* iconButton(const QString& icon, const QString& tip, const QColor& colour, QWidget* parent)
{
    QToolButton* button = ui::toolbarButton(icon, tip, parent, kIconSize);
    button->setIcon(ui::materialIcon(icon, colour, kIconSize));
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

    const Card brands = sectionCard(QStringLiteral("Brands"), QStringLiteral("sell"), page);
    auto* entry = new QHBoxLayout;
    brandInput_ = new QLineEdit(brands.frame);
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
    auto* add = new QPushButton(ui::materialIcon(QStringLiteral("add"), palette().color(QPalette::HighlightedText), kIconSize),
        QStringLiteral("Add"), brands.frame);
    add->setObjectName(QStringLiteral("brandAdd"));
    add->setDefault(false);
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { actions_.addBrand(); });
    entry->addWidget(add);
    brands.content->addLayout(entry);
    brandChips_ = new QWidget(brands.frame);
    brandChips_->setObjectName(QStringLiteral("brandChips"));
    brandFlow_ = new ui::FlowLayout(brandChips_, 6);
    brandFlow_->setContentsMargins(0, 0, 0, 0);
    brands.content->addWidget(brandChips_);
    column->addWidget(brands.frame);

    const Card lists = sectionCard(QStringLiteral("Price Lists"), QStringLiteral("attach_money"), page);
    import_ = new QPushButton(ui::materialIcon(QStringLiteral("upload"), palette().color(QPalette::ButtonText), kIconSize),
        QStringLiteral("Import Price Sheet"), lists.frame);
    import_->setObjectName(QStringLiteral("priceSheetImport"));
    import_->setAutoDefault(false);
    import_->hide();
    connect(import_, &QPushButton::clicked, this, [this] {
        if (importable_ && actions_.import)
            actions_.import();
    });
    lists.titleRow->addWidget(import_);
    attach_ = new QPushButton(ui::materialIcon(QStringLiteral("attach_file"), palette().color(QPalette::ButtonText), kIconSize),
        QStringLiteral("Attach"), lists.frame);
    attach_->setObjectName(QStringLiteral("priceListAttach"));
    attach_->setAutoDefault(false);
    connect(attach_, &QPushButton::clicked, this, [this] { actions_.attach(); });
    lists.titleRow->addWidget(attach_);
    banner_ = new PriceListStandingBanner(lists.frame);
    lists.content->addWidget(banner_);
    priceListRows_ = new QWidget(lists.frame);
    priceListRows_->setObjectName(QStringLiteral("priceListRows"));
    priceListColumn_ = new QVBoxLayout(priceListRows_);
    priceListColumn_->setContentsMargins(0, 0, 0, 0);
    priceListColumn_->setSpacing(4);
    lists.content->addWidget(priceListRows_);
    noPriceLists_ = ui::plainLabel(QStringLiteral("No price lists added. Tap \"Import Price Sheet\" to read prices from a "
                                                  "file, or \"Attach\" to link a PDF or spreadsheet."),
        lists.frame);
    noPriceLists_->setFont(smaller(noPriceLists_->font()));
    colourText(noPriceLists_, grey(this));
    lists.content->addWidget(noPriceLists_);
    column->addWidget(lists.frame);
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
        auto* chip = new QFrame(brandChips_);
        chip->setObjectName(QStringLiteral("brandChip"));
        chip->setStyleSheet(QStringLiteral("QFrame#brandChip { border: 1px solid %1; border-radius: 12px; }")
                                .arg(palette().color(QPalette::Mid).name()));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        row->setSpacing(2);
        QLabel* name = ui::plainLabel(brand, chip);
        name->setWordWrap(false);
        row->addWidget(name);
        QToolButton* close = iconButton(QStringLiteral("close"), QStringLiteral("Remove ") + brand, grey(this), chip);
        close->setObjectName(QStringLiteral("brandRemove"));
        close->setIconSize({14, 14});
        connect(close, &QToolButton::clicked, this, [this, brand] { actions_.removeBrand(brand); });
        row->addWidget(close);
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
    QToolButton* reimport = iconButton(QStringLiteral("upload"), QStringLiteral("Re-import (remembers mapping)"), buttonColour, row);
    reimport->setObjectName(QStringLiteral("priceSheetReimport"));
    reimport->setVisible(importable_ && actions_.reimport);
    connect(reimport, &QToolButton::clicked, this, [this, id] {
        if (importable_ && actions_.reimport)
            actions_.reimport(id);
    });
    layout->addWidget(reimport);
    QToolButton* open = iconButton(QStringLiteral("open_in_new"), QStringLiteral("Open file"), buttonColour, row);
    open->setObjectName(QStringLiteral("priceListOpen"));
    connect(open, &QToolButton::clicked, this, [this, filePath = ref.filePath] { actions_.openFile(filePath); });
    layout->addWidget(open);
    QToolButton* remove = iconButton(QStringLiteral("delete"), QStringLiteral("Remove"), design::errorColour(palette()), row);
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
