#pragma once

#include "models/sales/monthly_income.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin::sales {

// The income summary's table: a row per month shown, newest first, and a column per
// figure: the month, where the money was taken (Other only when a month has some), the
// total, the card reader's share, what the bar took when it took anything and, when
// costs are known, cost of goods, gross and net. Each cell is its text, tinted where the
// figure calls for it; the headers carry their explanations as tooltips.
class IncomeByMonthModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The month key ("2025-03") of a row, on any of its cells.
    static constexpr int kMonthKeyRole = Qt::UserRole + 1;

    // The colours the figures are tinted in: the palette's muted text and its highlight.
    struct Colours {
        QColor muted;
        QColor primary;
    };

    IncomeByMonthModel(QList<MonthlyIncome> months, Colours colours, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The width the column is drawn at.
    int columnWidth(int column) const { return columns_[column].width; }

private:
    enum class Figure { month, online, shopifyTill, terminal, other, total, onReader, bar, costOfGoods, gross, net };
    struct Column {
        Figure figure;
        QString title;
        int width;
        QString tip;
        std::optional<QColor> headerColour;
    };
    struct Cell {
        QString text;
        std::optional<QColor> tint;
        bool semiBold = false;
    };

    Cell cell(const MonthlyIncome& month, Figure figure) const;

    QList<MonthlyIncome> months_;
    Colours colours_;
    QList<Column> columns_;
};

} // namespace ravelin::sales
