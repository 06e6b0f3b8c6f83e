#pragma once

#include "models/payables/invoice_selection.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QListView>
#include <QSet>

#include <functional>

namespace ravelin::payables {

// One tab's records as cards: supplier and number, what is owed and its amount, the due
// date, the status ("Outstanding", "Overdue", "Partial", "Paid") and, paid without a
// bank match, "Not confirmed against bank statement"; a check box in select mode.
class InvoiceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kInvoiceIdRole = Qt::UserRole + 1;

    explicit InvoiceListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // The records, the moment they are judged overdue at, what is owed on each (pence by
    // id), and the selection.
    void show(InvoiceSelection records, QDateTime now, QHash<QString, qint64> owed, bool selectMode, QSet<QString> selected);
    const InvoiceSelection& records() const { return records_; }
    // Called with the record's id and its new selected flag when its box is ticked.
    void onSelection(std::function<void(QString, bool)> handler) { onSelection_ = std::move(handler); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The card's text for a record.
    QString cardText(const Invoice& invoice) const;

private:
    InvoiceSelection records_;
    QDateTime now_;
    QHash<QString, qint64> owed_;
    bool selectMode_ = false;
    QSet<QString> selected_;
    std::function<void(QString, bool)> onSelection_;
};

// A tab's list: its empty text centred when it has no record; a PDF file dropped on a
// card is handed over with the card's invoice id.
class InvoiceListView : public QListView {
    Q_OBJECT
public:
    InvoiceListView(InvoiceListModel* model, QString emptyText, QWidget* parent = nullptr);

    const QString& emptyText() const { return emptyText_; }
    InvoiceListModel* listModel() const { return model_; }

signals:
    void pdfDropped(QString invoiceId, QString path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    InvoiceListModel* model_;
    QString emptyText_;
};

} // namespace ravelin::payables
