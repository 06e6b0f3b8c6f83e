#include "widgets/transient_message.h"

#include "design/widgets/theme.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace ravelin::ui {

namespace {

// Keeps the message centred over the foot of its window as the window resizes.
class MessageLabel : public QLabel {
public:
    MessageLabel(const QString& text, QWidget* window) : QLabel(text, window)
    {
        window->installEventFilter(this);
    }

    void place()
    {
        QWidget* window = parentWidget();
        const int width = std::min(window->width() - 32, std::max(240, sizeHint().width()));
        setFixedWidth(std::max(0, width));
        adjustSize();
        move((window->width() - this->width()) / 2, window->height() - height() - 24);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        return QLabel::eventFilter(watched, event);
    }
};

} // namespace

QLabel* showTransientMessage(QWidget* context, const QString& text, MessageTone tone, int durationMs)
{
    QWidget* window = context->window();
    auto* label = new MessageLabel(text, window);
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
    QTimer::singleShot(durationMs, label, &QObject::deleteLater);
    return label;
}

} // namespace ravelin::ui
