#pragma once

#include "utils/suppliers/supplier_compliance.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QRect>
#include <QSet>
#include <QStyledItemDelegate>

namespace ravelin::suppliers {

// The register's rows: the entries the selected filter keeps, the time they are judged
// at and the suppliers whose checks are running.
class DueDiligenceRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SupplierIdRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<SupplierCompliance> rows, QDateTime now);
    void setBusy(QSet<QString> busy);

    const SupplierCompliance& entryAt(int row) const { return rows_.at(row); }
    const QDateTime& now() const { return now_; }
    bool isBusy(const QString& supplierId) const { return busy_.contains(supplierId); }
    int rowOf(const QString& supplierId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SupplierCompliance> rows_;
    QDateTime now_;
    QSet<QString> busy_;
};

// Where the parts of one register row lie within its rectangle.
struct DueDiligenceRowGeometry {
    QRect supplier;
    std::array<QRect, 3> checks;
    QRect review;
    QRect checkNow;
    QRect certificate;
    QRect notes;
};
DueDiligenceRowGeometry dueDiligenceRowGeometry(const QRect& rect);

// Draws a register row: the supplier with its references, a cell per check, the next
// review, the check-now and certificate buttons (a spinner mark while its checks run)
// and the notes beneath. A press on the supplier asks to open it, on check-now to check
// it, on the certificate button to open or make a certificate.
class DueDiligenceRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void openRequested(const QString& supplierId);
    void checkRequested(const QString& supplierId);
    void certificateRequested(const QString& supplierId, const QPoint& globalPosition);
};

// The certificate button's tooltip over the supplier's latest checks: none, one, or
// "Certificates" for a menu of several.
QString certificateToolTip(const SupplierCompliance& entry);
// A certificate menu entry: type label + " certificate" when stored, else + " — generate".
QString certificateEntryText(const DueDiligenceCheck& check);

} // namespace ravelin::suppliers
