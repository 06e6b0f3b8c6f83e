#include "screens/suppliers/import_preview_dialog.h"

#include "widgets/await_dialog.h"
#include "widgets/dialog_title.h"
#include "widgets/plain_label.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace ravelin::suppliers {

namespace {

void addNames(QVBoxLayout* layout, const QString& caption, const QList<ImportedSupplier>& entries, QWidget* parent)
{
    if (entries.isEmpty())
        return;
    layout->addWidget(ui::boldPlainLabel(caption, parent));
    auto* list = new QListWidget(parent);
    list->setObjectName(caption == QLatin1String("New suppliers") ? QStringLiteral("newSuppliers")
                                                                  : QStringLiteral("updatedSuppliers"));
    for (const ImportedSupplier& entry : entries)
        list->addItem(entry.supplier.name);
    list->setMaximumHeight(160);
    layout->addWidget(list);
}

} // namespace

QCoro::Task<bool> confirmSupplierImport(QWidget* parent, SupplierCsvImportResult result)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("importSuppliersPreview"));
    dialog->setWindowTitle(QStringLiteral("Import Suppliers"));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(ui::dialogTitle(QStringLiteral("Import Suppliers"), dialog));
    const qsizetype created = result.toCreate().size();
    const qsizetype updated = result.toUpdate().size();
    const qsizetype unchanged = result.unchanged().size();
    QStringList counts;
    const auto count = [&counts](qsizetype n, const char* what) {
        if (n != 0)
            counts << QString::number(n) + QString::fromLatin1(what);
    };
    count(created, " new");
    count(updated, " updated");
    count(unchanged, " unchanged");
    count(result.skipped, " skipped");
    QLabel* summary = ui::plainLabel(counts.join(QStringLiteral(" \u00b7 ")), dialog);
    summary->setObjectName(QStringLiteral("importCounts"));
    layout->addWidget(summary);
    addNames(layout, QStringLiteral("New suppliers"), result.toCreate(), dialog);
    addNames(layout, QStringLiteral("Updated suppliers"), result.toUpdate(), dialog);
    layout->addWidget(ui::plainLabel(QStringLiteral("Existing price lists and reorder rules are preserved."), dialog));
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    const qsizetype writes = created + updated;
    QPushButton* import = buttons->addButton(QStringLiteral("Import ") + QString::number(writes)
            + (writes == 1 ? QStringLiteral(" supplier") : QStringLiteral(" suppliers")),
        QDialogButtonBox::AcceptRole);
    import->setObjectName(QStringLiteral("confirmImport"));
    import->setEnabled(writes != 0);
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(import, &QPushButton::clicked, dialog, [confirmed, dialog] {
        *confirmed = true;
        dialog->accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    co_await ui::awaitDialog(dialog);
    co_return *confirmed;
}

} // namespace ravelin::suppliers
