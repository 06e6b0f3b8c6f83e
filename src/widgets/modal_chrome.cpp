#include "widgets/modal_chrome.h"

#include "widgets/discard_later.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QSet>

#include <algorithm>

namespace ravelin::ui {

namespace {

constexpr qreal kFrameWidth = 2;
constexpr int kScrimAlpha = 115;
// The least room left around a dialog that had to be fitted into its window.
constexpr int kFitMargin = 16;
// What a window manager's title bar holds besides the title: an icon, its buttons
// and their margins.
constexpr int kTitleBarControls = 160;

// Covers its parent whole and stays above the parent's other children, also those
// added after it.
class Overlay : public QWidget {
public:
    Overlay(QWidget* parent, const char* name) : QWidget(parent)
    {
        setObjectName(QString::fromLatin1(name));
        setGeometry(parent->rect());
        parent->installEventFilter(this);
        show();
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (event->type() == QEvent::ChildAdded)
                raise();
        }
        return QWidget::eventFilter(watched, event);
    }
};

// A border around the dialog's edge, drawn over its content and letting every click
// through.
class DialogFrame : public Overlay {
public:
    explicit DialogFrame(QDialog* dialog) : Overlay(dialog, kDialogFrameName)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(0.6);
        painter.setPen(QPen(colour, kFrameWidth));
        const qreal inset = kFrameWidth / 2;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
};

// Dims a window while one or more modal dialogs opened over it are open.
class ModalScrim : public Overlay {
public:
    explicit ModalScrim(QWidget* window) : Overlay(window, kModalScrimName) {}

    void cover(QDialog* dialog)
    {
        if (dialogs_.contains(dialog))
            return;
        dialogs_.insert(dialog);
        QObject::connect(dialog, &QObject::destroyed, this, [this, dialog] { uncover(dialog); });
    }

    void uncover(const QObject* dialog)
    {
        if (!dialogs_.remove(dialog))
            return;
        QObject::disconnect(dialog, &QObject::destroyed, this, nullptr);
        if (dialogs_.isEmpty())
            discardLater(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, kScrimAlpha));
    }

private:
    QSet<const QObject*> dialogs_;
};

// The window a modal dialog is opened over, or null for a dialog without a parent.
QWidget* hostOf(const QDialog* dialog)
{
    QWidget* parent = dialog->parentWidget();
    return parent ? parent->window() : nullptr;
}

// A dialog larger than the window it is opened over is made to fit inside it, centred,
// so that its frame and its buttons are on screen; its own minimum size still holds.
void fitInside(QDialog* dialog, const QWidget* host)
{
    const QRect area = host->geometry();
    if (area.contains(dialog->geometry()))
        return;
    const QSize room = (area.size() - QSize(2 * kFitMargin, 2 * kFitMargin)).expandedTo(QSize(0, 0));
    const QSize size = dialog->size().boundedTo(room).expandedTo(dialog->minimumSize());
    dialog->resize(size);
    dialog->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

// A window manager writes a dialog's title in its own bar, beside its buttons, and
// cuts a title the dialog is too narrow for ("Close …e app?"): the dialog is made wide
// enough for it, as far as the window it was opened over allows.
void widenForTitle(QDialog* dialog, const QWidget* host)
{
    if (dialog->windowTitle().isEmpty() || dialog->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    QFont font = QApplication::font();
    font.setBold(true);
    int needed = QFontMetrics(font).horizontalAdvance(dialog->windowTitle()) + kTitleBarControls;
    if (host)
        needed = std::min(needed, host->width() - 2 * kFitMargin);
    if (dialog->width() >= needed)
        return;
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), needed));
    dialog->resize(needed, dialog->height());
}

template <typename T>
T* overlayOf(QWidget* widget, const char* name)
{
    return dynamic_cast<T*>(widget->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly));
}

} // namespace

ModalChrome::ModalChrome(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

ModalChrome::~ModalChrome()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ModalChrome::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
            if (type == QEvent::Show)
                shown(dialog);
            else
                hidden(dialog);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ModalChrome::shown(QDialog* dialog)
{
    if (!overlayOf<DialogFrame>(dialog, kDialogFrameName))
        new DialogFrame(dialog);
    QWidget* host = hostOf(dialog);
    widenForTitle(dialog, host);
    if (!host)
        return;
    fitInside(dialog, host);
    if (!dialog->isModal())
        return;
    auto* scrim = overlayOf<ModalScrim>(host, kModalScrimName);
    if (!scrim)
        scrim = new ModalScrim(host);
    scrim->cover(dialog);
}

void ModalChrome::hidden(QDialog* dialog)
{
    if (QWidget* host = hostOf(dialog)) {
        if (auto* scrim = overlayOf<ModalScrim>(host, kModalScrimName))
            scrim->uncover(dialog);
    }
}

} // namespace ravelin::ui
