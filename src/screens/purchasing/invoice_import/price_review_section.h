#pragma once

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::purchasing {

class PriceReviewModel;
class SellCandidatesDelegate;

// The "Price Review" step: "Select all", "None", the override hint, the rounding
// choice with the small-rise tick, and the table of the lines whose cost changed or
// whose price clashes with the RRP; or "No price changes detected.". Tapping a New Cost,
// a proposed price or a case line's pack opens its dialog; a chip picks its price.
class PriceReviewSection : public QWidget {
    Q_OBJECT
public:
    explicit PriceReviewSection(InvoiceImportSession& session, QWidget* parent = nullptr);
    ~PriceReviewSection() override;

    PriceReviewModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    QLabel* noChanges() const { return noChanges_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    QPushButton* noneButton() const { return none_; }
    QToolButton* roundSegment(int mode) const { return rounding_.at(mode); }
    QCheckBox* ignoreSmallRises() const { return ignoreSmall_; }
    void refresh();

    // The dialogs, by the row of the table.
    QCoro::Task<> editCost(int row);
    QCoro::Task<> editSell(int row);
    QCoro::Task<> editPack(int row);

private:
    InvoiceImportSession& session_;
    PriceReviewModel* model_ = nullptr;
    SellCandidatesDelegate* sellDelegate_ = nullptr;
    QTableView* table_ = nullptr;
    QWidget* controls_ = nullptr;
    QLabel* noChanges_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* none_ = nullptr;
    QList<QToolButton*> rounding_; // by RoundMode
    QCheckBox* ignoreSmall_ = nullptr;
};

} // namespace ravelin::purchasing
