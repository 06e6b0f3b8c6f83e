#pragma once

#include "utils/purchasing/stock_allocation.h"

#include <QMap>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::purchasing {

class AllocationCardsModel;
class AllocationCardDelegate;

// The "Stock Receipt" step: the lines whose quantity must be confirmed, the receipt
// mode and split fill, and one list of allocation cards over the lines received.
class StockReceiptSection : public QWidget {
    Q_OBJECT
public:
    explicit StockReceiptSection(InvoiceImportSession& session, QWidget* parent = nullptr);

    QListView* cards() const { return cards_; }
    AllocationCardsModel* cardsModel() const { return model_; }
    AllocationCardDelegate* cardsDelegate() const { return delegate_; }
    QAbstractButton* modeButton(ReceiptMode mode) const { return modes_.value(mode); }
    QAbstractButton* fillButton(SplitFill fill) const { return fills_.value(fill); }
    // The confirmation field and button of a line, while its card is shown.
    QLineEdit* confirmField(qsizetype line) const { return confirmFields_.value(line); }
    QString noticeText() const;
    QString emptyText() const;
    // Why Continue is held, while it is shown.
    QString blockedText() const;

    // Confirms the line's typed quantity, or says why it cannot.
    void confirm(qsizetype line);

private:
    void refresh();
    void rebuildConfirmCards();
    QWidget* confirmCard(qsizetype line);

    InvoiceImportSession& session_;
    QLabel* empty_ = nullptr;
    QLabel* notice_ = nullptr;
    QWidget* confirmArea_ = nullptr;
    QVBoxLayout* confirmCards_ = nullptr;
    QList<qsizetype> confirmLines_;
    QMap<qsizetype, QLineEdit*> confirmFields_;
    QWidget* modeCard_ = nullptr;
    QMap<ReceiptMode, QAbstractButton*> modes_;
    QWidget* fillRow_ = nullptr;
    QMap<SplitFill, QAbstractButton*> fills_;
    QLabel* fillHelp_ = nullptr;
    QLabel* blocked_ = nullptr;
    QListView* cards_ = nullptr;
    AllocationCardsModel* model_ = nullptr;
    AllocationCardDelegate* delegate_ = nullptr;
};

} // namespace ravelin::purchasing
