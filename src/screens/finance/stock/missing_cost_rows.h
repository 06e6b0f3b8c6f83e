#pragma once

#include "utils/stock/missing_cost.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>

#include <memory>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin::finance_stock {

// The shown missing-cost items, one row each, with what each row holds of its own: the
// cost typed, whether it is being saved and whether it saved a cost.
class MissingCostRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { FactsRole = Qt::UserRole + 1, UseButtonRole, SavedRole, SavingRole, EstimateTipRole };

    // The items a change replaces are let go through the releaser.
    explicit MissingCostRowModel(std::shared_ptr<platform::ValueReleaser> releaser, QObject* parent = nullptr);

    void setItems(QList<MissingCostItem> items, QString barName);
    const QList<MissingCostItem>& items() const { return items_; }
    const MissingCostItem& itemAt(int row) const { return items_.at(row); }
    int rowOf(const QString& variantId) const;
    void setSaving(const QString& variantId, bool saving);
    void markSaved(const QString& variantId);
    bool saving(const QString& variantId) const { return saving_.contains(variantId); }
    bool saved(const QString& variantId) const { return saved_.contains(variantId); }
    QString typed(const QString& variantId) const { return typed_.value(variantId); }
    // The cost the row's "Use" button saves: the supplier cost unrounded, else the
    // estimate rounded to pence; none without either.
    std::optional<double> useCost(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void changed(const QString& variantId);

    std::shared_ptr<platform::ValueReleaser> releaser_;
    QList<MissingCostItem> items_;
    QString barName_;
    QSet<QString> saving_;
    QSet<QString> saved_;
    QHash<QString, QString> typed_;
};

// Paints a row: the title with "Copy name" and a tick once saved, the facts, then the cost
// field ("£", "Cost ex VAT"), "Save" and the "Use" button; a saved row at half opacity.
// The cost field is edited in place; Enter in it or "Save" asks for the typed cost.
class MissingCostRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 92;
    enum class Button { copy, save, use };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void buttonPressed(int row, MissingCostRowDelegate::Button button);
    // Enter was pressed in the row's cost field.
    void costEntered(int row, const QString& text) const;
};

} // namespace ravelin::finance_stock
