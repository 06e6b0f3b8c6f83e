#pragma once

#include <QList>
#include <QString>

namespace ravelin {

// One open screen tab of the shell. The icon is a Material icon name; its stored
// form (code point, font family and package) is written for information only and
// never read back: a stored tab takes its icon from the screen registry.
struct AppTab {
    static inline const QString kPageIcon = QStringLiteral("web_outlined");

    QString id;
    QString path;
    QString title;
    QString icon = kPageIcon;
    bool isPinned = false;

    bool operator==(const AppTab&) const = default;

    // A new unpinned tab with a fresh version-4 UUID.
    static AppTab create(QString icon, QString path, QString title);

    // The JSON object text with the keys "id", "path", "title", "iconCodePoint",
    // "iconFontFamily", "iconFontPackage" and "isPinned", in that order.
    QByteArray toJson() const;
    static QString listToJson(const QList<AppTab>& tabs);
    // The tabs of a JSON array text, each with the generic page icon; the whole list
    // is empty when anything in it cannot be read.
    static QList<AppTab> listFromJson(const QString& text);
};

} // namespace ravelin
