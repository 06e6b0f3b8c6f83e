#pragma once

#include "state/provider_container.h"

#include <QFrame>
#include <QLayout>
#include <QPushButton>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace ravelin::sales {

// A collapsible section of the sales history screen on the low surface tint: a heading
// row (an icon, the title, a muted note and an expand icon) that opens or closes the
// body when tapped anywhere on it. The body's content is replaced whole.
class HistorySection : public QFrame {
    Q_OBJECT
public:
    HistorySection(const QString& icon, const QString& title, bool open, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    void toggle() { setOpen(!open_); }
    void setNote(const QString& note);
    QWidget* heading() const { return heading_; }
    QLabel* note() const { return note_; }
    // The body's widgets, shown while open; the content below the heading.
    QVBoxLayout* body() const { return body_; }
    // Takes every widget out of the body, to be deleted once the event loop is back.
    void clearBody();

signals:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Draws the body again from what the providers hold.
    virtual void redraw() {}
    // Redraws once the event loop is back, once for all the changes of one choice (a
    // chip moves several providers at once).
    void redrawSoon();

private:
    void drawExpander();

    bool open_ = false;
    bool redrawPending_ = false;
    QWidget* heading_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* expander_ = nullptr;
    QWidget* bodyBox_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

// A dense chip of a choice row, marked when selected; `clicked` reports a tap.
QPushButton* historyChip(const QString& text, bool selected, QWidget* parent);

// One chip per choice, in order, the held one marked; a tap sets that choice on the
// provider's notifier.
template <typename Provider, typename Choices, typename Label, typename Choice>
void addChoiceChips(QLayout* row, state::ProviderContainer& container, const Provider& provider, const Choices& choices,
    Label label, Choice held)
{
    for (const Choice choice : choices) {
        QPushButton* chip = historyChip(label(choice), choice == held, row->parentWidget());
        QObject::connect(chip, &QPushButton::clicked, chip,
            [shared = &container, provider = &provider, choice] { shared->notifier(*provider).set(choice); });
        row->addWidget(chip);
    }
}

// An on/off chip showing the provider's flag; a tap turns it over.
template <typename Provider>
void addSwitchChip(QLayout* row, state::ProviderContainer& container, const Provider& provider, const QString& text, bool on)
{
    QPushButton* chip = historyChip(text, on, row->parentWidget());
    QObject::connect(chip, &QPushButton::clicked, chip,
        [shared = &container, provider = &provider, on] { shared->notifier(*provider).set(!on); });
    row->addWidget(chip);
}

} // namespace ravelin::sales
