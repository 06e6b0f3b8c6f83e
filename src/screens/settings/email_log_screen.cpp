/*
 * Shows the email outbox as a list and lets the user resend what failed. The screen follows
 * emailOutboxProvider: each value goes to showValue, which picks the loading, error, empty or list
 * page, and showRows rebuilds the rows from shown_ and retrying_. A Retry click marks the id in
 * retrying_, redraws and starts runRetry as a detached coroutine, whose end clears the mark and
 * redraws again. That coroutine can outlive the screen, so it holds the screen only through a
 * QPointer.
 */
#include "screens/settings/email_log_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/documents/email_provider.h"
#include "screens/settings/help/email_log_help.h"
#include "screens/settings/settings_controls.h"
#include "services/documents/email_service.h"
#include "widgets/clamped_label.h"
#include "widgets/page_header.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ravelin::settings {

namespace {

const QColor kGreen(0x38, 0x8E, 0x3C);
const QString kSeparator = QStringLiteral("  ·  ");

// How a status is worded and drawn; retry stays false unless a status asks for the button.
struct StatusLook {
    QString label;
    QString icon;
    bool retry = false;
};

// The three failure statuses break out to the last return, the only one that offers Retry. With no
// default label, the compiler can warn when a new status is left out of the switch.
StatusLook lookOf(EmailStatus status)
{
    switch (status) {
    case EmailStatus::queued:
        return {QStringLiteral("Waiting to send"), QStringLiteral("schedule")};
    case EmailStatus::sending:
        return {QStringLiteral("Sending…"), QStringLiteral("schedule")};
    case EmailStatus::sent:
        return {QStringLiteral("Sent"), QStringLiteral("check_circle")};
    case EmailStatus::failedPermanent:
    case EmailStatus::rejected:
    case EmailStatus::blocked:
        break;
    }
    return {QStringLiteral("Not sent"), QStringLiteral("error"), true};
}

// Failure is decided here by isFailed but in lookOf by its own list of cases; a new failure status
// has to be known to both, or its colour and its Retry button disagree.
QColor colourOf(EmailStatus status, const QWidget* widget)
{
    if (status == EmailStatus::sent)
        return kGreen;
    return isFailed(status) ? errorColour() : mutedColour(widget);
}

QString categoryLabel(EmailCategory category)
{
    switch (category) {
    case EmailCategory::vatReceipt:
        return QStringLiteral("VAT receipt");
    case EmailCategory::posReceipt:
        return QStringLiteral("Till receipt");
    case EmailCategory::giftCard:
        return QStringLiteral("Gift card");
    case EmailCategory::supplierPo:
        return QStringLiteral("Purchase order");
    case EmailCategory::internalReport:
        return QStringLiteral("Report");
    case EmailCategory::diagnostic:
        break;
    }
    return QStringLiteral("Diagnostic report");
}

// Plain text format keeps markup in subjects or error messages from being interpreted. The scale
// applies to the label's inherited point size, so 10 pt at 0.85 becomes 8.5 pt; a font sized in
// pixels reports -1 and cannot be scaled this way.
QLabel* plain(const QString& text, const QColor& colour, QWidget* parent, double scale = 1.0, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QLabel* iconLabel(const QString& icon, const QColor& colour, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The pixmap is made for the parent's pixel ratio, so parent must not be null; the label keeps
    // its size in logical pixels.
    label->setPixmap(ui::materialPixmap(icon, size, colour, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// A centred notice: a large icon, a title and a small body text.
QWidget* notice(const QString& icon, const QString& title, const QString& body, bool isError, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    // An error colours the icon, title and body alike; otherwise only the icon and body are muted
    // and the title keeps the normal text colour.
    const QColor colour = isError ? errorColour() : mutedColour(page);
    column->addWidget(iconLabel(icon, colour, 56, page), 0, Qt::AlignHCenter);
    QLabel* heading = plain(title, isError ? colour : page->palette().color(QPalette::WindowText), page, 1.15, true);
    heading->setObjectName(QStringLiteral("noticeTitle"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* text = plain(body, isError ? colour : mutedColour(page), page, 0.9);
    text->setObjectName(QStringLiteral("noticeBody"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    column->setContentsMargins(32, 24, 32, 24);
    return page;
}

// The line of who, what and when under a record's subject.
QString detailsOf(const EmailOutboxEntry& entry)
{
    // Absent parts are skipped together with their separator, so a till receipt with no requester
    // reads: recipient  ·  Till receipt  ·  5 Mar, 14:07.
    QStringList parts{entry.recipientLabel()};
    if (entry.category)
        parts.append(categoryLabel(*entry.category));
    // The sending time wins; an email not sent yet shows when it was created, and one with neither
    // time shows none.
    if (const std::optional<QDateTime>& at = entry.sentAt ? entry.sentAt : entry.createdAt)
        parts.append(emailStamp(*at));
    if (entry.requestedByName)
        parts.append(QStringLiteral("by ") + *entry.requestedByName);
    return parts.join(kSeparator);
}

// One record: status icon, subject, details, status line, error, and Retry.
QWidget* rowOf(const EmailOutboxEntry& entry, bool retrying, QWidget* parent, std::function<void()> onRetry)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("emailRow"));
    // rows() hands out plain widgets, so the id is attached as a property to tell which record a
    // row stands for.
    row->setProperty("emailId", entry.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 16, 8);
    const StatusLook look = lookOf(entry.status);
    const QColor colour = colourOf(entry.status, row);
    QLabel* icon = iconLabel(look.icon, colour, 24, row);
    icon->setObjectName(QStringLiteral("statusIcon"));
    line->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* subject = new ui::ClampedLabel(
        entry.subject.isEmpty() ? QStringLiteral("(no subject)") : entry.subject, 2, row);
    subject->setObjectName(QStringLiteral("subject"));
    column->addWidget(subject);
    QLabel* details = plain(detailsOf(entry), mutedColour(row), row, 0.85);
    details->setObjectName(QStringLiteral("details"));
    column->addWidget(details);

    auto* statusLine = new QHBoxLayout;
    statusLine->setSpacing(6);
    QLabel* status = plain(look.label, colour, row, 1.0, true);
    status->setObjectName(QStringLiteral("status"));
    statusLine->addWidget(status);
    // Drawn from openedAt alone, whatever the status says.
    if (entry.openedAt) {
        statusLine->addWidget(iconLabel(QStringLiteral("drafts"), kGreen, 14, row));
        QLabel* opened = plain(QStringLiteral("opened"), kGreen, row, 0.85);
        opened->setObjectName(QStringLiteral("opened"));
        statusLine->addWidget(opened);
    }
    // A single attempt is the normal case and goes unmentioned; 3 gives "after 3 attempts".
    if (entry.attempts > 1) {
        QLabel* attempts = plain(QStringLiteral("after %1 attempts").arg(entry.attempts), mutedColour(row), row, 0.85);
        attempts->setObjectName(QStringLiteral("attempts"));
        statusLine->addWidget(attempts);
    }
    statusLine->addStretch(1);
    column->addLayout(statusLine);
    // A sent email may still carry the error of an earlier attempt, which would contradict "Sent".
    // Queued and sending records do show theirs.
    if (entry.error && entry.status != EmailStatus::sent) {
        auto* error = new ui::ClampedLabel(*entry.error, 3, row);
        error->setObjectName(QStringLiteral("error"));
        QPalette palette = error->palette();
        palette.setColor(QPalette::WindowText, errorColour());
        error->setPalette(palette);
        column->addWidget(error);
    }
    line->addLayout(column, 1);

    // The ring takes the place of the button whatever the status is, so a row cannot be clicked
    // again while its retry runs.
    if (retrying) {
        auto* ring = new ui::ProgressRing(20, row->palette().color(QPalette::Highlight), row);
        ring->setObjectName(QStringLiteral("retrying"));
        line->addWidget(ring, 0, Qt::AlignVCenter);
    } else if (look.retry) {
        auto* button = new QPushButton(QStringLiteral("Retry"), row);
        button->setObjectName(QStringLiteral("retryButton"));
        button->setFlat(true);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, row, std::move(onRetry));
        line->addWidget(button, 0, Qt::AlignVCenter);
    }
    return row;
}

// A record that could not be read keeps its place, saying so, instead of hiding the
// others.
QWidget* unreadableRowOf(const EmailOutboxRow& record, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("emailRow"));
    row->setProperty("emailId", record.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 16, 8);
    line->addWidget(iconLabel(QStringLiteral("error"), errorColour(), 24, row), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    QLabel* title = plain(QStringLiteral("Unreadable email record"), row->palette().color(QPalette::WindowText), row);
    title->setObjectName(QStringLiteral("subject"));
    column->addWidget(title);
    // The id is shown beside the reason because no other detail of the record is at hand to
    // identify it. Such a row gets no Retry.
    QLabel* reason = plain(record.id + kSeparator + record.unreadable, mutedColour(row), row, 0.85);
    reason->setObjectName(QStringLiteral("unreadable"));
    reason->setWordWrap(true);
    column->addWidget(reason);
    line->addLayout(column, 1);
    return row;
}

// The screen pointer, id and callback are taken by value, so they live in the coroutine across its
// suspensions. The container is only a reference and must outlive the retry.
QCoro::Task<> runRetry(state::ProviderContainer& container, QPointer<EmailLogScreen> screen, QString id,
    std::function<void(const QString&)> done)
{
    QString failure;
    try {
        const EmailService service = co_await resolveEmailServiceFor(container);
        co_await service.post(id);
    } catch (const std::exception& e) {
        // Kept for after the try block, so success and failure share the same check on the screen
        // and the same call to done.
        failure = errorMessage(e);
    }
    // The screen may have been destroyed during either co_await; then there is nobody to tell and
    // no mark left to clear.
    if (!screen)
        co_return;
    if (failure.isEmpty())
        ui::showTransientMessage(screen, QStringLiteral("Trying again…"), ui::MessageTone::Normal, 4000);
    else
        ui::showTransientMessage(screen, QStringLiteral("Could not resend: ") + failure, ui::MessageTone::Warning);
    // Runs after a failure too, otherwise the row would keep its ring and could not be retried.
    done(id);
}

} // namespace

// The English locale is fixed so that month names do not follow the system language. The time is
// formatted in the zone it already carries, without the year: 5 Mar, 14:07.
QString emailStamp(const QDateTime& time)
{
    return QLocale(QLocale::English).toString(time, QStringLiteral("d MMM, HH:mm"));
}

EmailLogScreen::EmailLogScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("emailLogScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    header_ = new ui::PageHeader(QStringLiteral("Email log"), ui::PageHeader::Back::Shown, this);
    connect(header_, &ui::PageHeader::backClicked, this, &EmailLogScreen::backRequested);
    connect(header_, &ui::PageHeader::helpClicked, this, [this] { showEmailLogHelp(this); });
    layout->addWidget(header_);

    pages_ = new QStackedWidget(this);
    auto* loading = new QWidget(pages_);
    loading->setObjectName(QStringLiteral("loading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(
        new ui::ProgressRing(36, palette().color(QPalette::Highlight), loading), 0, Qt::AlignCenter);
    // Must be the first page added, since showValue selects it by index 0.
    pages_->addWidget(loading);
    QWidget* empty = notice(QStringLiteral("mail_outline"), QStringLiteral("No emails sent yet"),
        QStringLiteral("Receipts and purchase orders you email from the app will appear here, with whether they were "
                       "delivered."),
        false, pages_);
    // The object names of the pages are functional: showRows finds "empty" and "list" by them, and
    // state() returns the current one.
    empty->setObjectName(QStringLiteral("empty"));
    pages_->addWidget(empty);
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(QStringLiteral("list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    // Keeps a short list at the top instead of spreading its rows over the full height.
    listLayout_->setAlignment(Qt::AlignTop);
    scroll->setWidget(list_);
    pages_->addWidget(scroll);
    layout->addWidget(pages_, 1);

    // Comes last because showValue works on the pages and the list layout, which have to exist
    // before a value can arrive.
    ui::follow(this, container_, emailOutboxProvider,
        [this](const state::AsyncValue<QList<EmailOutboxRow>>& value) { showValue(value); });
}

QString EmailLogScreen::state() const
{
    return pages_->currentWidget()->objectName();
}

// Walks the layout rather than the children of list_, because rows replaced by showRows remain
// children until their deferred deletion. The order is that of the screen; dividers are passed
// over and unreadable records included.
QList<QWidget*> EmailLogScreen::rows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < listLayout_->count(); ++i) {
        QWidget* widget = listLayout_->itemAt(i)->widget();
        if (widget && widget->objectName() == u"emailRow")
            found.append(widget);
    }
    return found;
}

void EmailLogScreen::showValue(const state::AsyncValue<QList<EmailOutboxRow>>& value)
{
    // Checked first, so an error takes over the screen even if the value also carries earlier
    // data.
    if (value.hasError()) {
        // The page is rebuilt for every error because its message may differ. At most one is
        // current in errorPage_, and it stays in the stack unseen when data returns.
        if (errorPage_)
            errorPage_->deleteLater();
        errorPage_ = notice(QStringLiteral("error_outline"), QStringLiteral("Could not load the email log"),
            value.error(), true, pages_);
        errorPage_->setObjectName(QStringLiteral("error"));
        pages_->addWidget(errorPage_);
        pages_->setCurrentWidget(errorPage_);
        return;
    }
    if (!value.isData()) {
        // While loading with an earlier value at hand, the current page stays, so a refresh does
        // not flash the ring.
        if (!value.hasValue())
            pages_->setCurrentIndex(0);
        return;
    }
    // Kept so that a retry can redraw the rows without waiting for the provider.
    shown_ = *value.valueOrNull();
    showRows();
}

void EmailLogScreen::showRows()
{
    // takeAt hands over the layout item but not its widget, so both have to be disposed of.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (shown_.isEmpty()) {
        pages_->setCurrentWidget(pages_->findChild<QWidget*>(QStringLiteral("empty")));
        return;
    }
    for (qsizetype i = 0; i < shown_.size(); ++i) {
        const EmailOutboxRow& record = shown_[i];
        // Dividers go between rows only: three records give two dividers.
        if (i > 0)
            listLayout_->addWidget(divider(list_));
        if (!record.entry) {
            listLayout_->addWidget(unreadableRowOf(record, list_));
            continue;
        }
        // Copied for the click handler, which outlives the reference to record once shown_ is
        // replaced.
        const QString id = record.id;
        // Asking retrying_ on every rebuild keeps the ring turning when a new value arrives during
        // a retry.
        listLayout_->addWidget(rowOf(*record.entry, retrying_.contains(id), list_, [this, id] { retry(id); }));
    }
    pages_->setCurrentWidget(pages_->findChild<QWidget*>(QStringLiteral("list")));
}

void EmailLogScreen::retry(const QString& id)
{
    // Allows one running retry per id, while different emails may be retried side by side.
    if (retrying_.contains(id))
        return;
    // Must precede showRows, which reads the set to swap the button for the ring.
    retrying_.insert(id);
    showRows();
    QPointer<EmailLogScreen> self(this);
    platform::startDetached(runRetry(container_, self, id,
                                [self](const QString& done) {
                                    // runRetry has checked the screen already, but this callback
                                    // guards its own pointer and does not rely on its caller.
                                    if (!self)
                                        return;
                                    // With the mark gone, the redrawn row follows its stored
                                    // status again, so Retry returns if the email still counts as
                                    // failed.
                                    self->retrying_.remove(done);
                                    self->showRows();
                                }),
        QStringLiteral("email-retry"));
}

} // namespace ravelin::settings
