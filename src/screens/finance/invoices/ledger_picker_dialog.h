#pragma once

#include "utils/payables/ledger_candidates.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// One ledger line as a picker lists it.
struct PickerLine {
    QString id;
    QDateTime date;
    QString description;
    double amount = 0;
    std::optional<QString> reference;
};

QList<PickerLine> pickerLinesOf(const QList<BankLedgerEntry>& lines);
QList<PickerLine> pickerLinesOf(const QList<CreditCardLedgerEntry>& lines);

// The lines a picker shows, narrowed by its search.
class PickerLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    PickerLinesModel(QList<PickerLine> lines, double target, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Keeps the lines whose description holds the text, ignoring case.
    void search(const QString& text);
    const PickerLine& lineAt(int row) const { return lines_[shown_[size_t(row)]]; }
    // Whether the shown row's amount, either sign, is the target to within a penny.
    bool matchesAt(int row) const;

private:
    QList<PickerLine> lines_;
    double target_;
    DescriptionSearch search_;
    std::vector<qsizetype> shown_;
};

// "Select bank transaction" or "Select CC transaction": the candidate lines, with their
// date ("d MMM yy"), description and amount, a "Match" badge on those at the target,
// and a search over the descriptions. A tap on a row answers it; "Cancel" nothing.
class LedgerPickerDialog : public QDialog {
    Q_OBJECT
public:
    enum class Ledger { bank, card };

    LedgerPickerDialog(Ledger ledger, QList<PickerLine> candidates, double target, QWidget* parent = nullptr);

    // The lines of the ledger a payment of the invoice can be matched to, for the
    // target, from the ledger and the invoice list as they are now.
    static QList<PickerLine> candidatesFor(
        Ledger ledger, state::ProviderContainer& container, const QString& invoiceId, double target);

    // Opens the picker over the parent and gives the line chosen; none when it was
    // closed without a choice.
    static QCoro::Task<std::optional<PickerLine>> pick(
        Ledger ledger, QList<PickerLine> candidates, double target, QWidget* parent);

    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    PickerLinesModel* lines() const { return model_; }
    QLabel* emptyText() const { return empty_; }
    // Answers the shown row, as a tap on it does.
    void choose(int row);
    const std::optional<PickerLine>& chosen() const { return chosen_; }

private:
    void redrawEmpty();

    PickerLinesModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* empty_ = nullptr;
    std::optional<PickerLine> chosen_;
};

} // namespace ravelin::payables
