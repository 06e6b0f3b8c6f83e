#pragma once

#include <QDialog>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;
class QPushButton;

namespace ravelin::lookup {

// "Edit Stock": asks for the new stock level of one variant at one location, starting
// from the current one. "Save" is on only while the field reads as a whole number the
// online store can hold (within ±999,999; below zero allowed); "Zero stock" closes with
// 0 whatever the field holds. It reads and writes nothing itself.
class StockEditDialog : public QDialog {
    Q_OBJECT
public:
    StockEditDialog(const QString& label, qint64 current, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* zeroButton() const { return zero_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The level the dialog closed with; none while open or when cancelled.
    const std::optional<qint64>& level() const { return level_; }

private:
    void finishWith(qint64 level);

    QLineEdit* field_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* zero_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<qint64> level_;
};

// Opens the dialog over the context; ends with the level chosen, or none.
QCoro::Task<std::optional<qint64>> editStockLevel(QWidget* context, QString label, qint64 current);

} // namespace ravelin::lookup
