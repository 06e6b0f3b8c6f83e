#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace ravelin::suppliers {

// A compact chip: its text as plain text and a delete mark that asks for its removal.
class RemovableChip : public QFrame {
    Q_OBJECT
public:
    RemovableChip(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    QLabel* label() const { return label_; }
    QToolButton* removeButton() const { return remove_; }

signals:
    void removeClicked();

private:
    QLabel* label_ = nullptr;
    QToolButton* remove_ = nullptr;
};

} // namespace ravelin::suppliers
