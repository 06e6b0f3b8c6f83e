#include "screens/purchasing/paste_map_sheet.h"

#include "widgets/plain_label.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::purchasing {

namespace {

constexpr double kPasteOpenShare = 0.85;
constexpr double kPasteMostShare = 0.95;
constexpr int kPasteTextLines = 6;

} // namespace

PasteMapSheet::PasteMapSheet(QString supplierId, QList<SupplierProduct> catalogue, bool byBottle,
    std::optional<SupplierParsingTemplate> remembered, QWidget* parent)
    : PurchaseSheet(kPasteOpenShare, kPasteOpenShare, kPasteMostShare, parent), supplierId_(std::move(supplierId)),
      catalogue_(std::move(catalogue)), byBottle_(byBottle), remembered_(std::move(remembered))
{
    setObjectName(QStringLiteral("pasteMapSheet"));
    headerRows_ = remembered_ ? std::max<qint64>(remembered_->headerRows, 0) : 0;
    QVBoxLayout* column = this->column();
    column->addWidget(ui::boldPlainLabel(QStringLiteral("Paste order"), this));
    QLabel* note = ui::plainLabel(QStringLiteral("Paste the order lines (from an email or spreadsheet), tap \"Load as table\", "
                                                 "then tell it which column is which. The mapping is remembered for this "
                                                 "supplier."),
        this);
    note->setWordWrap(true);
    QPalette grey = note->palette();
    grey.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    note->setPalette(grey);
    column->addWidget(note);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("pasteText"));
    text_->setPlaceholderText(QStringLiteral("Paste rows here…"));
    text_->setFixedHeight(text_->fontMetrics().lineSpacing() * kPasteTextLines + 12);
    column->addWidget(text_);

    auto* loadRow = new QHBoxLayout;
    load_ = new QPushButton(QStringLiteral("Load as table"), this);
    load_->setObjectName(QStringLiteral("loadPasteTable"));
    load_->setAutoDefault(false);
    connect(load_, &QPushButton::clicked, this, &PasteMapSheet::loadTable);
    loadRow->addWidget(load_);
    headerControl_ = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(headerControl_);
    headerLayout->setContentsMargins(12, 0, 0, 0);
    headerLayout->addWidget(ui::plainLabel(QStringLiteral("Header rows: "), headerControl_));
    minus_ = new QToolButton(headerControl_);
    minus_->setObjectName(QStringLiteral("fewerHeaderRows"));
    minus_->setText(QStringLiteral("−"));
    connect(minus_, &QToolButton::clicked, this, [this] { setHeaderRows(headerRows_ - 1); });
    headerLayout->addWidget(minus_);
    headerCount_ = ui::plainLabel(QString(), headerControl_);
    headerCount_->setObjectName(QStringLiteral("headerRowCount"));
    headerLayout->addWidget(headerCount_);
    plus_ = new QToolButton(headerControl_);
    plus_->setObjectName(QStringLiteral("moreHeaderRows"));
    plus_->setText(QStringLiteral("+"));
    connect(plus_, &QToolButton::clicked, this, [this] { setHeaderRows(headerRows_ + 1); });
    headerLayout->addWidget(plus_);
    headerControl_->hide();
    loadRow->addWidget(headerControl_);
    loadRow->addStretch(1);
    column->addLayout(loadRow);

    rolesLabel_ = ui::plainLabel(QStringLiteral("Column roles"), this);
    rolesLabel_->hide();
    column->addWidget(rolesLabel_);
    preview_ = new QTableWidget(this);
    preview_->setObjectName(QStringLiteral("pastePreview"));
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setSelectionMode(QAbstractItemView::NoSelection);
    preview_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    preview_->horizontalHeader()->hide();
    preview_->verticalHeader()->hide();
    preview_->hide();
    column->addWidget(preview_, 1);
    column->addStretch();

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    add_ = new QPushButton(QStringLiteral("Add lines"), this);
    add_->setObjectName(QStringLiteral("addPastedLines"));
    add_->setAutoDefault(false);
    add_->setEnabled(false);
    connect(add_, &QPushButton::clicked, this, &PasteMapSheet::addLines);
    footer->addWidget(add_);
    column->addLayout(footer);
    text_->setFocus();
}

QComboBox* PasteMapSheet::roleMenu(int column) const { return menus_.value(column); }

void PasteMapSheet::loadTable()
{
    table_ = splitPastedRows(text_->toPlainText());
    loaded_ = true;
    roles_ = remembered_ ? PasteColumnRoles::fromTemplate(*remembered_, pastedColumnCount(table_)) : PasteColumnRoles();
    showTable();
}

void PasteMapSheet::setRole(int column, PasteColumnRole role)
{
    roles_.set(column, role);
    showRoles();
}

void PasteMapSheet::setHeaderRows(qint64 count)
{
    headerRows_ = std::max<qint64>(count, 0);
    showTable();
}

void PasteMapSheet::showTable()
{
    headerControl_->setVisible(loaded_);
    rolesLabel_->setVisible(loaded_);
    preview_->setVisible(loaded_);
    add_->setEnabled(loaded_);
    headerCount_->setText(QString::number(headerRows_));
    minus_->setEnabled(headerRows_ > 0);
    if (!loaded_)
        return;

    const int width = int(pastedColumnCount(table_));
    const qsizetype first = std::min<qsizetype>(qsizetype(headerRows_), table_.size());
    const int shown = int(std::min<qsizetype>(table_.size() - first, kPreviewRows));
    preview_->clear();
    preview_->setColumnCount(width);
    preview_->setRowCount(shown + 1);
    menus_.clear();
    for (int c = 0; c < width; ++c) {
        auto* menu = new QComboBox(preview_);
        menu->setObjectName(QStringLiteral("pasteRole"));
        for (const PasteColumnRole role : kPasteColumnRoles)
            menu->addItem(pasteColumnRoleLabel(role), int(role));
        connect(menu, &QComboBox::activated, this,
            [this, c, menu](int index) { setRole(c, PasteColumnRole(menu->itemData(index).toInt())); });
        preview_->setCellWidget(0, c, menu);
        menus_.append(menu);
    }
    for (int r = 0; r < shown; ++r) {
        const QStringList& row = table_.at(first + r);
        for (int c = 0; c < width; ++c)
            preview_->setItem(r + 1, c, new QTableWidgetItem(c < row.size() ? row.at(c) : QString()));
    }
    preview_->resizeColumnsToContents();
    showRoles();
}

void PasteMapSheet::showRoles()
{
    for (int c = 0; c < menus_.size(); ++c) {
        QComboBox* menu = menus_.at(c);
        menu->setCurrentIndex(menu->findData(int(roles_.roleOf(c))));
    }
}

void PasteMapSheet::addLines()
{
    if (!loaded_)
        return;
    const SupplierParsingTemplate made = pasteTemplate(supplierId_, roles_, headerRows_);
    if (!made.nameColumn) {
        ui::showTransientMessage(this, QStringLiteral("Map at least the Name column, then Add lines."));
        return;
    }
    result_ = PasteMapResult{parsePastedPurchaseOrder(catalogue_, byBottle_, table_, made), made};
    accept();
}

} // namespace ravelin::purchasing
