#pragma once

#include "screens/suppliers/section_card.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QToolButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::suppliers {

class RemovableChip;

// "Word Substitutions": one supplier's substitutions from the matching vocabulary as
// chips, redrawn whenever the vocabulary changes, with "Add substitution" and a delete
// control on each chip. After each saved change the supplier's suggestions are matched
// again; a failed save is shown, and the vocabulary takes the change back.
class SubstitutionsSection : public SectionCard {
    Q_OBJECT
public:
    SubstitutionsSection(state::ProviderContainer& container, QString supplierId, QWidget* parent = nullptr);

    // Each chip's text, in the order of the supplier's substitutions.
    QStringList chipTexts() const;
    // The delete control of the chip of the from text; null when there is none.
    QToolButton* removeButton(const QString& from) const;
    QPushButton* addButton() const { return add_; }
    QLabel* error() const { return error_; }

    QCoro::Task<> addSubstitution();
    QCoro::Task<> removeSubstitution(QString from);

private:
    void redraw();
    void showFailure(const QString& message);

    state::ProviderContainer& container_;
    QString supplierId_;
    QWidget* chips_ = nullptr;
    QList<QPair<QString, RemovableChip*>> chipOf_;
    QPushButton* add_ = nullptr;
    QLabel* error_ = nullptr;
};

} // namespace ravelin::suppliers
