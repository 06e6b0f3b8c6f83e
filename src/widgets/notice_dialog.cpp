#include "widgets/notice_dialog.h"

#include <QFuture>
#include <QMessageBox>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace ravelin::ui {

QMessageBox* showNotice(QWidget* parent, const QString& title, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("notice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->open();
    return box;
}

QCoro::Task<> awaitNotice(QWidget* parent, QString title, QString text)
{
    auto closed = std::make_shared<QPromise<void>>();
    closed->start();
    QFuture<void> done = closed->future();
    // Closing deletes the box, and so does its parent going first: either way it is destroyed.
    QMessageBox* box = showNotice(parent, title, text);
    QObject::connect(box, &QObject::destroyed, [closed] { closed->finish(); });
    co_await done;
}

} // namespace ravelin::ui
