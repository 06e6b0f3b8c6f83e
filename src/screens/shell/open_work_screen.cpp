/*
 * Shows the unfinished operations as a column of cards and runs the work their buttons ask for.
 * The cards hold no state of their own: rebuild() throws them away and makes them again from the
 * open work, busy_ and failures_, both keyed by journal key. It runs at construction, whenever the
 * journal reports a change, and before and after each run(). run() is a coroutine started detached
 * from a button, so the screen can be gone by the time its work ends.
 */
#include "screens/shell/open_work_screen.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/open_work.h"
#include "providers/operation_journal.h"
#include "state/provider_container.h"
#include "widgets/confirm_action.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ravelin {

namespace {

QLabel* namedLabel(const QString& text, QWidget* parent, const char* name, bool bold = false)
{
    QLabel* label = bold ? ui::boldPlainLabel(text, parent) : ui::plainLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

} // namespace

OpenWorkScreen::OpenWorkScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("openWorkScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(namedLabel(kTitle, this, "openWorkTitle", true));
    outer->addWidget(namedLabel(QStringLiteral("What this device began and did not finish. Finish goes on from where it "
                                               "stopped and never does twice what was done; Give up leaves what was done "
                                               "as it is and does no more."),
        this, "openWorkIntro"));
    auto* scroll = new QScrollArea(this);
    // Lets the list take the width of the view, which the word-wrapped labels need in order to
    // break their lines.
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    rows_ = new QVBoxLayout(list);
    rows_->setAlignment(Qt::AlignTop);
    scroll->setWidget(list);
    outer->addWidget(scroll, 1);
    // The signal tells of later changes only, so the first list comes from the direct call below.
    connect(container_.read(operationJournalProvider).get(), &OperationJournal::changed, this, &OpenWorkScreen::rebuild);
    rebuild();
}

void OpenWorkScreen::rebuild()
{
    // Read before the rows go: a kind that journals found work again while the list is
    // read changes the journal, and the rebuild that change calls runs inside this one.
    const QList<OpenWork> open = openWorkOf(container_);
    QWidget* list = rows_->parentWidget();
    // A row is often removed from within the click of its own button, as run() rebuilds before its
    // first wait. deleteLater keeps that button alive until its signal has returned, and hide()
    // takes the old card off the screen at once. The layout item is no longer the layout's after
    // takeAt, so it is deleted here, which leaves the widget alone.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    for (const OpenWork& work : open) {
        const OperationEntry& entry = work.entry;
        auto* card = new QFrame(list);
        card->setObjectName(QStringLiteral("openWorkRow"));
        card->setProperty("journalKey", entry.key());
        card->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(card);
        column->addWidget(namedLabel(work.title + QStringLiteral(": ") + entry.label, card, "openWorkRowTitle", true));
        column->addWidget(namedLabel(QStringLiteral("Begun ") + entry.startedAt.toLocalTime().toString(QStringLiteral("dd MMM HH:mm"))
                + QStringLiteral(", last worked on ") + entry.updatedAt.toLocalTime().toString(QStringLiteral("dd MMM HH:mm")),
            card, "openWorkRowWhen"));
        if (entry.problem)
            column->addWidget(namedLabel(*entry.problem, card, "openWorkRowProblem"));
        // Kept by this screen apart from the entry's own problem, so a card can show both. It goes
        // when the next try of the same operation starts.
        if (const auto failed = failures_.constFind(entry.key()); failed != failures_.cend())
            column->addWidget(namedLabel(*failed, card, "openWorkRowFailure"));
        // The record it was frozen with, as stored, for whoever decides.
        QLabel* record = namedLabel(QString::fromUtf8(QJsonDocument(entry.inputs).toJson(QJsonDocument::Indented)), card,
            "openWorkRowRecord");
        record->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Closed on each new card, so a rebuild also closes a record that was open.
        record->setVisible(false);
        auto* actions = new QHBoxLayout;
        auto* details = new QPushButton(QStringLiteral("Record"), card);
        details->setObjectName(QStringLiteral("openWorkRecord"));
        details->setCheckable(true);
        connect(details, &QPushButton::toggled, record, &QWidget::setVisible);
        actions->addWidget(details);
        actions->addStretch(1);
        // Only the card being worked on says so, but the buttons of all cards go off while busy_
        // holds any key. With A running, A reads "Working…" and B still reads "Finish", and
        // neither can be clicked.
        const bool running = busy_.contains(entry.key());
        auto* finishButton = new QPushButton(running ? QStringLiteral("Working\u2026") : QStringLiteral("Finish"), card);
        finishButton->setObjectName(QStringLiteral("openWorkFinish"));
        finishButton->setEnabled(busy_.isEmpty());
        // The entry is captured by value, since the list it came from ends with rebuild(). The
        // click acts on the entry as it stood when the card was made.
        connect(finishButton, &QPushButton::clicked, this,
            [this, entry] { platform::startDetached(run(entry, false), QStringLiteral("open work finish")); });
        actions->addWidget(finishButton);
        auto* giveUpButton = new QPushButton(QStringLiteral("Give up"), card);
        giveUpButton->setObjectName(QStringLiteral("openWorkGiveUp"));
        giveUpButton->setEnabled(busy_.isEmpty());
        // Nothing starts until the question is confirmed; the inner callback carries its own copy
        // of the entry for that moment.
        connect(giveUpButton, &QPushButton::clicked, this, [this, entry] {
            ui::confirmAction(this, kGiveUpTitle,
                entry.label + QStringLiteral(" stays as far as it got: what reached the stores stays done, and nothing more "
                                             "of it is done."),
                QStringLiteral("Give up"),
                [this, entry] { platform::startDetached(run(entry, true), QStringLiteral("open work give up")); });
        });
        actions->addWidget(giveUpButton);
        column->addLayout(actions);
        column->addWidget(record);
        rows_->addWidget(card);
    }
    if (open.isEmpty())
        rows_->addWidget(namedLabel(kEmptyText, list, "openWorkEmpty"));
}

// Takes the entry by value so that it lives in the coroutine's frame across the waits; a reference
// to the button's copy would dangle once the card is deleted.
QCoro::Task<> OpenWorkScreen::run(OperationEntry entry, bool givingUp)
{
    const QPointer<OpenWorkScreen> self(this);
    state::ProviderContainer& container = container_;
    // Taken before the entry is moved into the call below, as the key is needed again afterwards.
    const QString key = entry.key();
    // Marked before the rebuild, so the new cards come up with their buttons off and no second run
    // can be started from them.
    busy_.insert(key);
    failures_.remove(key);
    rebuild();
    QString failure;
    try {
        if (givingUp)
            co_await giveUpOpenWork(container, std::move(entry), kGiveUpReason);
        else
            co_await finishOpenWork(container, std::move(entry));
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    // The members may be touched again only after this check: the screen can have been closed
    // during the wait, while the work itself went on to its end.
    if (!self)
        co_return;
    busy_.remove(key);
    if (!failure.isEmpty())
        failures_.insert(key, (givingUp ? kGiveUpFailed : kFinishFailed) + failure);
    // Needed even when the journal has already caused a rebuild, because that one still saw the
    // key in busy_ and left the buttons off.
    rebuild();
}

} // namespace ravelin
