#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace ravelin::ui {

// A column of rows that move only by their drag handles: pressing a row's handle and
// releasing it elsewhere in the column reports the row's index and the drop position
// (0 before the first row up to the row count after the last), counted on the rows
// as they were before the move; a drop on the row's own place reports nothing.
class DragReorderList : public QWidget {
    Q_OBJECT
public:
    explicit DragReorderList(QWidget* parent = nullptr);

    // Adds a row; the handle is a child of the row that starts its drag.
    void addRow(QWidget* row, QWidget* handle);
    qsizetype rowCount() const { return rows_.size(); }
    QWidget* row(qsizetype index) const { return rows_.value(index); }
    QWidget* handle(qsizetype index) const { return handles_.value(index); }

    // Moves the row at `from` to the drop position, as moved() reports it, keeping the
    // row itself.
    void moveRow(qsizetype from, qsizetype dropPosition);

    // The drop position of a point in this widget's coordinates.
    qsizetype dropPositionAt(int y) const;

signals:
    void moved(qsizetype oldIndex, qsizetype dropPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVBoxLayout* layout_ = nullptr;
    QList<QWidget*> rows_;
    QList<QWidget*> handles_;
    qsizetype dragging_ = -1;
};

} // namespace ravelin::ui
