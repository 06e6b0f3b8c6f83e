#pragma once

#include "models/payables/bank_account_config.h"
#include "utils/payables/statement_columns.h"

#include <QFrame>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::payables {

// A labelled choice of one header of the file, or "— Not mapped —".
class FieldDropdown : public QWidget {
    Q_OBJECT
public:
    FieldDropdown(const QString& label, const QStringList& headers, QWidget* parent);

    QString label() const;
    std::optional<QString> chosen() const;
    void choose(const std::optional<QString>& header);
    QComboBox* choice() const { return choice_; }

signals:
    void chosenChanged(const std::optional<QString>& header);

private:
    QLabel* label_ = nullptr;
    QComboBox* choice_ = nullptr;
};

// A titled card of rows.
class MappingCard : public QFrame {
    Q_OBJECT
public:
    MappingCard(const QString& title, QWidget* parent);
    QVBoxLayout* rows() const { return rows_; }

private:
    QVBoxLayout* rows_ = nullptr;
};

// What the file names under an account column set against the settings, in small type.
class ValidationRow : public QWidget {
    Q_OBJECT
public:
    explicit ValidationRow(QWidget* parent);
    void setCheck(const AccountCheck& check);
    QString text() const;
    // "muted", "match" or "mismatch".
    QString tone() const { return tone_; }

private:
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QString tone_;
};

// The file's headers over its first rows, one line per cell, scrolling sideways.
class CsvPreviewTable : public QWidget {
    Q_OBJECT
public:
    CsvPreviewTable(const QStringList& headers, const QList<QStringList>& rows, QWidget* parent);
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_ = nullptr;
};

// The mapping phase's body: the counts, the required, amount, optional and account
// cards and the column preview. The account checks follow the bank settings.
class StatementMappingBody : public QWidget {
    Q_OBJECT
public:
    StatementMappingBody(state::ProviderContainer& container, const QStringList& headers, const QList<QStringList>& rows,
        StatementColumns columns, QWidget* parent);

    const StatementColumns& columns() const { return columns_; }
    // The dropdown of that label ("Date *", "Sort code"…).
    FieldDropdown* dropdown(const QString& label) const;
    QPushButton* singleChip() const { return single_; }
    QPushButton* separateChip() const { return separate_; }
    ValidationRow* sortCodeRow() const { return sortCodeRow_; }
    ValidationRow* accountNumberRow() const { return accountNumberRow_; }
    QLabel* setUpNote() const { return setUpNote_; }
    QLabel* countsText() const { return counts_; }

signals:
    void columnsChanged();

private:
    void addDropdown(QVBoxLayout* rows, const QString& label, std::optional<QString> StatementColumns::*field);
    void setSeparate(bool separate);
    void redraw();

    state::ProviderContainer& container_;
    QStringList headers_;
    QList<QStringList> rows_;
    StatementColumns columns_;
    QList<FieldDropdown*> dropdowns_;
    QPushButton* single_ = nullptr;
    QPushButton* separate_ = nullptr;
    ValidationRow* sortCodeRow_ = nullptr;
    ValidationRow* accountNumberRow_ = nullptr;
    QLabel* setUpNote_ = nullptr;
    QLabel* counts_ = nullptr;
};

} // namespace ravelin::payables
