#pragma once

#include "models/online_store/inventory_change.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// The live available stock of one variant at every location of the online store, with
// one location's figure overwritten at a time (a correction). It tells its caller of
// every figure it changed while it is open.
class ProductStockSheet : public QDialog {
    Q_OBJECT
public:
    using OnSaved = std::function<void(const QString& locationId, qint64 quantity)>;

    ProductStockSheet(state::ProviderContainer& container, OnSaved onSaved, QString title, QString variantId,
        QWidget* parent = nullptr);

    // Reads the figures once.
    QCoro::Task<> load();
    // Starts editing the location's figure.
    void edit(const QString& locationId);
    void cancelEdit();
    // Saves the figure typed for the location being edited.
    QCoro::Task<> save();

    const QList<LocationQuantity>& locations() const { return locations_; }
    const std::optional<QString>& editing() const { return editing_; }
    bool isSaving() const { return saving_; }
    bool isLoading() const { return loading_; }
    // The error, "No inventory locations found." or empty while the rows show.
    QString statusText() const;
    QLabel* badge(const QString& locationId) const;
    QLineEdit* box(const QString& locationId) const;
    QPushButton* editButton(const QString& locationId) const;
    QPushButton* saveButton(const QString& locationId) const;

    // The badge's text and colour for a quantity: "?" on grey below 0, red for 0,
    // orange for 1 and 2, green from 3.
    static QString badgeText(qint64 quantity);
    static QColor badgeColour(qint64 quantity);

private:
    struct Row {
        QString locationId;
        QLabel* badge = nullptr;
        QPushButton* edit = nullptr;
        QLineEdit* box = nullptr;
        QWidget* ring = nullptr;
        QPushButton* save = nullptr;
        QToolButton* cancel = nullptr;
    };

    void buildRows();
    void showState();
    const Row* row(const QString& locationId) const;

    state::ProviderContainer& container_;
    OnSaved onSaved_;
    QString variantId_;
    bool loading_ = true;
    std::optional<QString> error_;
    QString inventoryItemId_;
    QList<LocationQuantity> locations_;
    std::optional<QString> editing_;
    bool saving_ = false;

    QStackedWidget* body_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* rowsArea_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QList<Row> rows_;
};

// Opens the sheet over the context and returns at once; it reads the figures as it
// opens and goes when closed.
ProductStockSheet* showProductStockSheet(state::ProviderContainer& container, QWidget* context,
    ProductStockSheet::OnSaved onSaved, const QString& title, const QString& variantId);

} // namespace ravelin::sales
