#pragma once

#include "models/pos/parked_cart.h"
#include "screens/pos/till_dialog_parts.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QToolButton>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::pos {

// "Park cart": the label of the cart put aside, prefilled and trimmed on return.
class ParkCartDialog : public TillFormDialog {
    Q_OBJECT
public:
    ParkCartDialog(const QString& defaultLabel, QWidget* parent = nullptr);

    QLineEdit* labelField() const { return label_; }
    QPushButton* parkButton() const { return park_; }
    const std::optional<QString>& label() const { return chosen_; }

private:
    void submit();

    QLineEdit* label_ = nullptr;
    QPushButton* park_ = nullptr;
    std::optional<QString> chosen_;
};

// A parked cart's entry: its label, or "Cart " and the park time; and its item count,
// sale total and park time.
QString parkedCartTitle(const ParkedCart& parked);
QString parkedCartSubtitle(const ParkedCart& parked);

// "Parked carts": the device's parked carts, oldest first, following the list while
// open. A tap closes it with that cart; a bin deletes one at once and stays open.
class RecallCartDialog : public QDialog {
    Q_OBJECT
public:
    RecallCartDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    QListWidget* list() const { return entries_->list(); }
    QLabel* noneLabel() const { return entries_->none(); }
    const QList<ParkedCart>& shown() const { return shown_; }
    const std::optional<ParkedCart>& chosen() const { return chosen_; }

    void choose(int row);
    void remove(int row);

private:
    void refresh();

    state::ProviderContainer& container_;
    PickList* entries_ = nullptr;
    QList<ParkedCart> shown_;
    std::optional<ParkedCart> chosen_;
};

// "Recall" with the number of parked carts; nothing while none is parked.
class RecallCartButton : public QToolButton {
    Q_OBJECT
public:
    RecallCartButton(qsizetype parkedCount, QWidget* parent = nullptr);
};

} // namespace ravelin::pos
