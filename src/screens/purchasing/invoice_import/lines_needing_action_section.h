#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ravelin {
class InvoiceImportSession;
}

namespace ravelin::purchasing {

// The "Lines Needing Action" step: a card for each line not linked to a shop variant,
// with its kind's chip, its tick ("Create & stock" or "Add to catalogue", shared by
// lines of one name) and "Search & Link"; or the all-matched text.
class LinesNeedingActionSection : public QWidget {
    Q_OBJECT
public:
    explicit LinesNeedingActionSection(InvoiceImportSession& session, QWidget* parent = nullptr);

    struct Card {
        qsizetype position = 0;
        QLabel* chip = nullptr;
        QLabel* name = nullptr;
        QCheckBox* tick = nullptr;
        QPushButton* link = nullptr;
    };
    const QList<Card>& cards() const { return cards_; }
    QString introText() const;
    QString toCreateText() const;
    void refresh();

private:
    InvoiceImportSession& session_;
    QLabel* intro_ = nullptr;
    QLabel* toCreate_ = nullptr;
    QVBoxLayout* cardColumn_ = nullptr;
    QList<QWidget*> cardWidgets_;
    QList<Card> cards_;
};

} // namespace ravelin::purchasing
