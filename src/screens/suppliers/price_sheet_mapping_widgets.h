#pragma once

#include "utils/suppliers/price_sheet_parser.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QTableWidget;

// The widgets with which the price-sheet import page is told how to read a list, and
// shows what a reading gave. None stores anything: each reports the user's choice.
namespace ravelin::suppliers {

// A piece of a sample line and the field it holds (none while unlabelled).
struct LabelledSegment {
    QString text;
    std::optional<QString> field;

    bool operator==(const LabelledSegment&) const = default;
};

// The nine table fields in the mapper's order, with their labels.
struct PriceSheetFieldLabel {
    QString key;
    QString label;
};
const QList<PriceSheetFieldLabel>& priceSheetFieldLabels();

// A table's columns given to the fields, and the header rows to skip; with the first
// rows of the table beneath.
class ColumnMapper : public QWidget {
public:
    using Columns = QMap<QString, std::optional<qint64>>;
    ColumnMapper(const QList<QStringList>& rows, qint64 headerRows, const Columns& columns,
        std::function<void(qint64)> onHeaderRows, std::function<void(QString, std::optional<qint64>)> onColumn,
        QWidget* parent = nullptr);

    QComboBox* headerRows() const { return headerRows_; }
    QComboBox* picker(const QString& key) const { return pickers_.value(key); }
    QTableWidget* table() const { return table_; }

private:
    QComboBox* headerRows_ = nullptr;
    QMap<QString, QComboBox*> pickers_;
    QTableWidget* table_ = nullptr;
};

// The fixed-width columns of a PDF's text given to the fields.
class ColumnFieldAssignmentEditor : public QWidget {
public:
    ColumnFieldAssignmentEditor(const QList<qint64>& boundaries, const QStringList& assignments, const QString& sampleLine,
        std::function<void(QStringList)> onAssignments, QWidget* parent = nullptr);

    // The column entries' labels ("Col 0: "…""), and each one's choice.
    QList<QLabel*> labels() const { return labels_; }
    QList<QComboBox*> choices() const { return choices_; }
    QLabel* note() const { return note_; }

private:
    QList<QLabel*> labels_;
    QList<QComboBox*> choices_;
    QLabel* note_ = nullptr;
};

// One chip per sample piece with its label.
class SegmentLabeller : public QWidget {
public:
    SegmentLabeller(const QList<LabelledSegment>& segments, std::function<void(QList<LabelledSegment>)> onSegments,
        QWidget* parent = nullptr);

    QList<QComboBox*> choices() const { return choices_; }

private:
    QList<QComboBox*> choices_;
};

// The counts of a parse result, and its first rows. Made once and shown again with each
// new result, so that a preview only fills in its texts.
class ParseResultPreview : public QWidget {
public:
    explicit ParseResultPreview(QWidget* parent = nullptr);
    explicit ParseResultPreview(const PriceSheetParseResult& result, QWidget* parent = nullptr);

    // The result in place of the last one: its counts, and its first rows from the
    // table's start.
    void fill(const PriceSheetParseResult& result);

    // The chips shown.
    QStringList chipTexts() const;
    // The table of the first rows; none while the result has no rows.
    QTableWidget* table() const;

private:
    QLabel* parsed_ = nullptr;
    QLabel* skipped_ = nullptr;
    QLabel* caption_ = nullptr;
    QTableWidget* table_ = nullptr;
};

} // namespace ravelin::suppliers
