/*
 * Lays messages over the foot of a window, either for a set time or until a button is pressed.
 * FootMessage wraps a label or a frame, makes it a child of the window rather than of the calling
 * widget, and places it again when the window resizes. Both functions finish the content and style
 * before place(), which measures them. Messages schedule their own deletion, so a returned pointer
 * is good only until then.
 */
#include "widgets/transient_message.h"

#include "design/widgets/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace ravelin::ui {

namespace {

// Keeps the message centred over the foot of its window as the window resizes.
template <typename Base>
class FootMessage : public Base {
public:
    // The window goes last because QLabel(text, parent) and QFrame(parent) both take their parent
    // there; place() and the event filter depend on it being the parent.
    template <typename... Args>
    explicit FootMessage(QWidget* window, Args&&... args) : Base(std::forward<Args>(args)..., window)
    {
        window->installEventFilter(this);
    }

    void place()
    {
        QWidget* window = this->parentWidget();
        // At least 240 wide, yet leaving 16 pixels free on either side: a 90-pixel hint gives 240
        // in a 1000-pixel window but 168 in a 200-pixel one.
        const int width = std::min(window->width() - 32, std::max(240, this->sizeHint().width()));
        // A window narrower than 32 pixels would give a negative width. The width is fixed before
        // adjustSize() so that the height fits the wrapped text.
        this->setFixedWidth(std::max(0, width));
        this->adjustSize();
        this->move((window->width() - this->width()) / 2, window->height() - this->height() - 24);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The resize is only observed; the event goes on to Base, and the window still handles it.
        if (watched == this->parentWidget() && event->type() == QEvent::Resize)
            place();
        return Base::eventFilter(watched, event);
    }
};

using MessageLabel = FootMessage<QLabel>;

} // namespace

QLabel* showTransientMessage(QWidget* context, const QString& text, MessageTone tone, int durationMs)
{
    QWidget* window = context->window();
    auto* label = new MessageLabel(window, text);
    label->setObjectName(QStringLiteral("transientMessage"));
    label->setProperty("tone",
        tone == MessageTone::Error         ? QStringLiteral("error")
            : tone == MessageTone::Warning ? QStringLiteral("warning")
            : tone == MessageTone::Success ? QStringLiteral("success")
                                           : QStringLiteral("normal"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(12);
    const QPalette& palette = label->palette();
    switch (tone) {
    case MessageTone::Error:
        // Only the error tone takes its colours from the palette; the other three are fixed.
        label->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:6px;")
                                 .arg(design::errorColour(palette).name(), design::onErrorColour(palette).name()));
        break;
    case MessageTone::Warning:
        label->setStyleSheet(QStringLiteral("background:#EF6C00;color:white;border-radius:6px;"));
        break;
    case MessageTone::Success:
        label->setStyleSheet(QStringLiteral("background:#2E7D32;color:white;border-radius:6px;"));
        break;
    case MessageTone::Normal:
        label->setStyleSheet(QStringLiteral("background:#323232;color:white;border-radius:6px;"));
        break;
    }
    label->place();
    label->show();
    label->raise();
    // The label is the timer's context, so nothing runs if the window has destroyed it first.
    QTimer::singleShot(durationMs, label, &QObject::deleteLater);
    return label;
}

QWidget* showStayingMessage(
    QWidget* context, const QString& text, const QString& actionLabel, std::function<void()> onAction)
{
    QWidget* window = context->window();
    auto* message = new FootMessage<QFrame>(window);
    message->setObjectName(QStringLiteral("stayingMessage"));
    // The id keeps the background on the outer frame; QLabel derives from QFrame, so a bare QFrame
    // rule would match the text label too.
    message->setStyleSheet(QStringLiteral("QFrame#stayingMessage{background:#323232;border-radius:6px;}"
                                          "QLabel{color:white;} QPushButton,QToolButton{color:#90CAF9;}"));
    auto* row = new QHBoxLayout(message);
    row->setContentsMargins(12, 6, 6, 6);
    auto* label = new QLabel(text, message);
    label->setObjectName(QStringLiteral("stayingMessageText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    auto* action = new QPushButton(actionLabel, message);
    action->setObjectName(QStringLiteral("stayingMessageAction"));
    action->setFlat(true);
    row->addWidget(action);
    auto* close = new QToolButton(message);
    close->setObjectName(QStringLiteral("stayingMessageClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Dismiss"));
    close->setAutoRaise(true);
    row->addWidget(close);
    QObject::connect(action, &QPushButton::clicked, message, [message, onAction = std::move(onAction)] {
        // Deletion is only queued here, so the message outlives the callback. Queuing it first
        // means message is not touched after onAction(), which might destroy the window.
        message->deleteLater();
        onAction();
    });
    QObject::connect(close, &QToolButton::clicked, message, &QObject::deleteLater);
    message->place();
    message->show();
    message->raise();
    return message;
}

} // namespace ravelin::ui
