/*
 * Lists the invoice lines that have no link yet and lets the user tick them for creation or link
 * them by hand. The session owns all choices: the controls write to it, and its changed signal
 * brings refresh(), which reads the state back into the widgets. Each card remembers its line's
 * position in the session's list, which is what ties the two together.
 */
#include "screens/purchasing/invoice_import/lines_needing_action_section.h"

#include "providers/purchasing/invoice_import_session.h"
#include "screens/purchasing/invoice_import/invoice_link_dialog.h"
#include "widgets/plain_label.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravelin::purchasing {

LinesNeedingActionSection::LinesNeedingActionSection(InvoiceImportSession& session, QWidget* parent)
    : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("linesNeedingActionSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    intro_ = ui::plainLabel(QString(), this);
    intro_->setWordWrap(true);
    column->addWidget(intro_);
    toCreate_ = ui::plainLabel(QString(), this);
    toCreate_->setForegroundRole(QPalette::Highlight);
    column->addWidget(toCreate_);
    cardColumn_ = new QVBoxLayout;
    column->addLayout(cardColumn_);
    // Connected before the first refresh(), which fills the texts and cards left empty above.
    connect(&session_, &InvoiceImportSession::changed, this, &LinesNeedingActionSection::refresh);
    refresh();
}

QString LinesNeedingActionSection::introText() const { return intro_->text(); }

// Gives an empty text while the label is hidden, judged relative to this section so that it also
// works before the section is shown.
QString LinesNeedingActionSection::toCreateText() const { return toCreate_->isVisibleTo(this) ? toCreate_->text() : QString(); }

void LinesNeedingActionSection::refresh()
{
    const InvoiceImportState& s = session_.state();
    QList<qsizetype> open;
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        if (!isLinkedLine(s.lines.at(i)))
            open.append(i);
    }
    intro_->setText(open.isEmpty() ? QStringLiteral("All invoice lines were matched automatically. Nothing to do here.")
                                   : QStringLiteral("These invoice lines could not be matched automatically. Link them to "
                                                    "Shopify products or skip them."));
    const QString toCreate = session_.productsToCreateLine();
    toCreate_->setText(toCreate);
    toCreate_->setVisible(!toCreate.isEmpty());

    // The cards are made again only when the lines listed change; otherwise their
    // ticks follow the state.
    bool same = open.size() == cards_.size();
    for (qsizetype i = 0; same && i < open.size(); ++i)
        same = cards_.at(i).position == open.at(i) && cards_.at(i).name->text() == s.lines.at(open.at(i)).productName;
    // Keeping the cards when nothing listed has changed also means that a tick box is not
    // destroyed in the middle of its own click, should that click lead back here.
    if (!same) {
        // Deletes the cards at once, and with them the labels and buttons that cards_ points to,
        // so both lists are emptied before anything reads them.
        qDeleteAll(cardWidgets_);
        cardWidgets_.clear();
        cards_.clear();
        for (const qsizetype position : open) {
            const InvoiceLine& line = s.lines.at(position);
            // A catalogue match decides both the chip and what the tick offers.
            const bool known = line.catalogueMatch.has_value();
            auto* card = new QFrame(this);
            card->setFrameShape(QFrame::StyledPanel);
            auto* row = new QHBoxLayout(card);
            Card entry;
            entry.position = position;
            entry.chip = ui::plainLabel(known ? QStringLiteral("Not currently stocked") : QStringLiteral("Unknown product"), card);
            entry.chip->setStyleSheet(known ? QStringLiteral("background: rgba(255,152,0,0.18); padding: 2px 6px;")
                                            : QStringLiteral("background: rgba(128,128,128,0.18); padding: 2px 6px;"));
            row->addWidget(entry.chip);
            auto* names = new QVBoxLayout;
            entry.name = ui::plainLabel(line.productName, card);
            names->addWidget(entry.name);
            if (line.supplierCode && !line.supplierCode->isEmpty())
                names->addWidget(ui::plainLabel(QStringLiteral("Code: ") + *line.supplierCode, card));
            row->addLayout(names, 1);
            entry.tick = new QCheckBox(known ? QStringLiteral("Create & stock") : QStringLiteral("Add to catalogue"), card);
            const QString name = line.productName;
            // Uses clicked, which setChecked() does not send, so the ticks set at the end of
            // refresh() are not written back to the session. The name is copied because the line
            // belongs to the session's state.
            connect(entry.tick, &QCheckBox::clicked, this, [this, name](bool on) { session_.setAddToCatalogue(name, on); });
            row->addWidget(entry.tick);
            entry.link = new QPushButton(QStringLiteral("Search & Link"), card);
            entry.link->setFlat(true);
            connect(entry.link, &QPushButton::clicked, this, [this, position] {
                // The line is read at the moment of the click, and the position is checked first
                // in case the list has become shorter since the card was made.
                if (position < session_.state().lines.size())
                    showLinkDialog(session_, position, session_.state().lines.at(position), this);
            });
            row->addWidget(entry.link);
            cardColumn_->addWidget(card);
            cardWidgets_.append(card);
            cards_.append(entry);
        }
    }
    // Runs after a rebuild as well, which is how new cards get their first tick state.
    for (const Card& card : std::as_const(cards_))
        card.tick->setChecked(addToCatalogueTick(s.addToCatalogue, s.lines.at(card.position).productName));
}

} // namespace ravelin::purchasing
