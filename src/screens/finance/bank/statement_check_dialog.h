#pragma once

#include "providers/payables/bank_statement_figures.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::ui {
class BusyButton;
}

namespace ravelin::payables {

// "Statement reconciliation": every imported statement, latest end date first, with
// whether it adds up by itself ("reconciles", "out by £…") or a later import makes it
// redundant ("superseded"), and a way to remove the records of the superseded ones. The
// checks are those handed over when it opened; which are superseded follows the store.
class StatementCheckDialog : public QDialog {
    Q_OBJECT
public:
    StatementCheckDialog(QList<StatementCheck> checks, state::ProviderContainer& container, QWidget* parent = nullptr);

    // What each row shows, top to bottom: the period and the status text.
    struct Row {
        QString period;
        QString status;
        QString icon;
    };
    QList<Row> rows() const;
    // "Remove n superseded", shown while any statement is superseded.
    ui::BusyButton* removeButton() const { return remove_; }

    // The confirmation's title and text for that many statements.
    static QString removalTitle(qsizetype count);
    static QString removalText();

private:
    void redraw(const QMap<QString, QString>& superseded);
    QCoro::Task<> removeSuperseded();

    state::ProviderContainer& container_;
    QList<StatementCheck> checks_;
    QMap<QString, QString> superseded_;
    QVBoxLayout* rowsColumn_ = nullptr;
    ui::BusyButton* remove_ = nullptr;
};

} // namespace ravelin::payables
