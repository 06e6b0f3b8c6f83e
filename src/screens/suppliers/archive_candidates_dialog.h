#pragma once

#include "models/suppliers/supplier_product.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace ravelin::suppliers {

// The rows of a re-imported price list that the new file no longer holds, each ticked
// to be archived at first; closes with the ids to archive ("Keep all": none).
class ArchiveCandidatesDialog : public QDialog {
    Q_OBJECT
public:
    ArchiveCandidatesDialog(const QList<SupplierProduct>& candidates, QWidget* parent);

    // The ids chosen; none when the dialog was dismissed.
    static QCoro::Task<std::optional<QStringList>> choose(QList<SupplierProduct> candidates, QWidget* parent);

    QListWidget* list() const { return list_; }
    QLabel* mappedNote() const { return mappedNote_; }
    QPushButton* archiveButton() const { return archive_; }
    QPushButton* keepAllButton() const { return keepAll_; }
    QStringList chosen() const;

private:
    void redraw();

    QList<SupplierProduct> candidates_;
    QSet<QString> selected_;
    QListWidget* list_ = nullptr;
    QLabel* mappedNote_ = nullptr;
    QPushButton* archive_ = nullptr;
    QPushButton* keepAll_ = nullptr;
    bool keptAll_ = false;
};

} // namespace ravelin::suppliers
