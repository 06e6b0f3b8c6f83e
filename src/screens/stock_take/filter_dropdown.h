#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QToolButton;

namespace ravelin::stock_take {

// A labelled choice among texts with a clear button shown after a chosen value.
class FilterDropdown : public QWidget {
    Q_OBJECT
public:
    FilterDropdown(const QString& label, QWidget* parent = nullptr);

    // The options and the value shown; changes nothing the user chose.
    void setChoices(const QStringList& options, const std::optional<QString>& value);
    QComboBox* combo() const { return combo_; }
    QToolButton* clearButton() const { return clear_; }

signals:
    // The text chosen, or none when cleared.
    void changed(const std::optional<QString>& value);

private:
    QComboBox* combo_ = nullptr;
    QToolButton* clear_ = nullptr;
    bool filling_ = false;
};

} // namespace ravelin::stock_take
