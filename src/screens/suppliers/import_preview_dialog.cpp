#include "screens/suppliers/import_preview_dialog.h"

#include "design/widgets/material_icon.h"
#include "screens/suppliers/compliance_look.h"
#include "screens/suppliers/status_colours.h"
#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace ravelin::suppliers {

namespace {

constexpr int kWidth = 480;
constexpr int kListHeight = 360;
constexpr qsizetype kBrandsShown = 3;

template <typename T, typename F>
std::optional<T> partOf(const std::optional<SupplierContact>& contact, F part)
{
    return contact ? std::invoke(part, *contact) : std::nullopt;
}

// The item when the value to save is present and differs from the one held.
template <typename T>
void addChange(QStringList& items, const std::optional<T>& held, const std::optional<T>& saved, const QString& item)
{
    if (saved && held != saved)
        items << item;
}

QLabel* smallText(const QString& text, const QColor& colour, QFont::Weight weight, QWidget* parent)
{
    QLabel* label = smallLabel(text, parent);
    setWeight(label, weight);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

// A count chip: the icon and the text in the colour on a tint of it.
QWidget* countChip(const QString& text, const QString& icon, const QColor& colour, QWidget* parent)
{
    auto* chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("importCount"));
    QColor tint = colour;
    tint.setAlphaF(0.12f);
    chip->setStyleSheet(
        QStringLiteral("QFrame#importCount { background: %1; border-radius: 10px; }").arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    row->addWidget(iconLabel(icon, colour, 14, chip));
    row->addWidget(smallText(text, colour, QFont::DemiBold, chip));
    return chip;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

QString changedFields(const Supplier& existing, const Supplier& toSave)
{
    QStringList items;
    const auto baName = [](const Supplier& s) { return partOf<QString>(s.baContact, &SupplierContact::name); };
    const auto baEmail = [](const Supplier& s) { return partOf<QString>(s.baContact, &SupplierContact::email); };
    const auto baPhone = [](const Supplier& s) { return partOf<QString>(s.baContact, &SupplierContact::phone); };
    const auto ordersEmail = [](const Supplier& s) { return partOf<QString>(s.ordersContact, &SupplierContact::email); };
    addChange(items, baName(existing), baName(toSave), QStringLiteral("contact → ") + baName(toSave).value_or(QString()));
    addChange(items, baEmail(existing), baEmail(toSave), QStringLiteral("email → ") + baEmail(toSave).value_or(QString()));
    addChange(items, baPhone(existing), baPhone(toSave), QStringLiteral("phone → ") + baPhone(toSave).value_or(QString()));
    addChange(items, ordersEmail(existing), ordersEmail(toSave),
        QStringLiteral("orders email → ") + ordersEmail(toSave).value_or(QString()));
    if (!toSave.brands.isEmpty() && existing.brands.join(u'|') != toSave.brands.join(u'|'))
        items << QStringLiteral("brands updated (") + QString::number(toSave.brands.size()) + u')';
    addChange(items, existing.moq, toSave.moq, QStringLiteral("MoQ → ") + QString::number(toSave.moq.value_or(0)));
    addChange(items, existing.leadTimeDays, toSave.leadTimeDays,
        QStringLiteral("lead time → ") + QString::number(toSave.leadTimeDays.value_or(0)) + QStringLiteral(" days"));
    if (toSave.casePolicy && existing.casePolicy != toSave.casePolicy)
        items << QStringLiteral("case policy → ") + casePolicyLabel(*toSave.casePolicy);
    addChange(items, existing.onlineOrderUrl, toSave.onlineOrderUrl, QStringLiteral("website added"));
    addChange(items, existing.orderProcessNotes, toSave.orderProcessNotes, QStringLiteral("notes updated"));
    return items.isEmpty() ? QStringLiteral("no field changes detected") : items.join(QStringLiteral(", "));
}

QString newSupplierDetail(const Supplier& supplier)
{
    QStringList parts;
    if (const std::optional<QString> name = partOf<QString>(supplier.baContact, &SupplierContact::name); name && !name->isEmpty())
        parts << *name;
    if (!supplier.brands.isEmpty())
        parts << supplier.brands.mid(0, kBrandsShown).join(QStringLiteral(", "));
    if (supplier.moq)
        parts << QStringLiteral("MoQ: ") + QString::number(*supplier.moq);
    return parts.join(QStringLiteral(" · "));
}

PreviewRow::PreviewRow(const ImportedSupplier& entry, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("previewRow"));
    const QColor colour = entry.isNew ? goodColour(palette()) : orangeColour();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    tag_ = smallText(entry.isNew ? QStringLiteral("NEW") : QStringLiteral("UPDATE"), colour, QFont::Bold, this);
    QColor tint = colour;
    tint.setAlphaF(0.12f);
    tag_->setStyleSheet(tag_->styleSheet() + QStringLiteral("background: %1; border-radius: 4px; padding: 1px 5px;")
                                                 .arg(tint.name(QColor::HexArgb)));
    row->addWidget(tag_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    name_ = ui::boldPlainLabel(entry.supplier.name, this);
    texts->addWidget(name_);
    const QString detail = entry.isNew || !entry.existing ? newSupplierDetail(entry.supplier)
                                                          : changedFields(*entry.existing, entry.supplier);
    if (!detail.isEmpty()) {
        detail_ = captionLabel(detail, this);
        texts->addWidget(detail_);
    }
    row->addLayout(texts, 1);
}

QString PreviewRow::tag() const { return tag_->text(); }
QString PreviewRow::name() const { return name_->text(); }
QString PreviewRow::detail() const { return detail_ ? detail_->text() : QString(); }

ImportPreviewDialog::ImportPreviewDialog(const SupplierCsvImportResult& result, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("importSuppliersPreview"));
    setWindowTitle(QStringLiteral("Import Suppliers"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->addWidget(ui::dialogTitle(QStringLiteral("Import Suppliers"), this));

    const QList<ImportedSupplier> created = result.toCreate();
    const QList<ImportedSupplier> updated = result.toUpdate();
    const qsizetype unchanged = result.unchanged().size();
    auto* chips = new QWidget(this);
    auto* chipRow = new ui::FlowLayout(chips, 6);
    chipRow->setContentsMargins(0, 0, 0, 0);
    const auto count = [&](qsizetype n, const QString& what, const QString& icon, const QColor& colour) {
        if (n <= 0)
            return;
        counts_ << QString::number(n) + what;
        chipRow->addWidget(countChip(counts_.last(), icon, colour, chips));
    };
    count(created.size(), QStringLiteral(" new"), QStringLiteral("add"), goodColour(palette()));
    count(updated.size(), QStringLiteral(" updated"), QStringLiteral("edit"), orangeColour());
    count(unchanged, QStringLiteral(" unchanged"), QStringLiteral("check"), neutralColour(palette()));
    count(result.skipped, QStringLiteral(" skipped"), QStringLiteral("remove"), neutralColour(palette()));
    column->addWidget(chips);
    column->addWidget(divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    const auto section = [&](const QList<ImportedSupplier>& entries, const QString& label, const QColor& colour) {
        if (entries.isEmpty())
            return;
        sections_ << label;
        rows->addWidget(smallText(label, colour, QFont::Bold, list));
        for (const ImportedSupplier& entry : entries)
            rows->addWidget(new PreviewRow(entry, list));
    };
    section(created, QStringLiteral("New suppliers"), goodColour(palette()));
    section(updated, QStringLiteral("Updated suppliers"), orangeColour());
    rows->addStretch();
    scroll->setWidget(list);
    scroll->setMaximumHeight(kListHeight);
    scroll->setVisible(!sections_.isEmpty());
    column->addWidget(scroll);

    column->addWidget(divider(this));
    column->addWidget(captionLabel(QStringLiteral("Existing price lists and reorder rules are preserved."), this));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAutoDefault(false);
    const qsizetype writes = created.size() + updated.size();
    import_ = buttons->addButton(QStringLiteral("Import ") + QString::number(writes)
            + (writes == 1 ? QStringLiteral(" supplier") : QStringLiteral(" suppliers")),
        QDialogButtonBox::AcceptRole);
    import_->setObjectName(QStringLiteral("confirmImport"));
    import_->setDefault(true);
    import_->setEnabled(writes != 0);
    connect(import_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(buttons);
}

QList<PreviewRow*> ImportPreviewDialog::rows() const { return findChildren<PreviewRow*>(); }

QCoro::Task<bool> confirmSupplierImport(QWidget* parent, SupplierCsvImportResult result)
{
    auto* dialog = new ImportPreviewDialog(result, parent);
    // Only the import button accepts; Escape or closing the window answers no.
    co_return co_await ui::awaitDialog(dialog) == QDialog::Accepted;
}

} // namespace ravelin::suppliers
