#pragma once

#include "repositories/documents/firestore_email_outbox_repository.h"
#include "state/async_value.h"
#include "state/provider_container.h"

#include <QDateTime>
#include <QSet>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace ravelin::ui {
class PageHeader;
}

namespace ravelin::settings {

// "d MMM, HH:mm" with English month names: 7 Mar, 14:05.
QString emailStamp(const QDateTime& time);

// "Email log": the 100 newest outbox records of the device's store, live, each with
// its delivery state, and a retry of the failed ones. A page of its own, opened from
// the settings screen and left with its back arrow. It writes nothing to the outbox:
// a retry only asks the server side to try the record again.
class EmailLogScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmailLogScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::PageHeader* header() const { return header_; }
    // The page shown: "loading", "error", "empty" or "list".
    QString state() const;
    // The row of each record shown, in order; the names of its parts are in the .cpp.
    QList<QWidget*> rows() const;

signals:
    void backRequested();

private:
    void showValue(const state::AsyncValue<QList<EmailOutboxRow>>& value);
    void showRows();
    void retry(const QString& id);

    state::ProviderContainer& container_;
    ui::PageHeader* header_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* errorPage_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QList<EmailOutboxRow> shown_;
    // The records whose retry is under way; a row made for one shows its progress.
    QSet<QString> retrying_;
};

} // namespace ravelin::settings
