#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace ravelin::design {

// The application's about footer: its name, the maker's line, the version and the
// maker's support address, which opens a new message in the mail program.
class AboutFooter : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAppName = QStringLiteral("Ravelin");
    static inline const QString kCompanyLine = QStringLiteral("Quenby App Development");

    AboutFooter(QString supportAddress, std::function<void()> onVersionTap = {}, QWidget* parent = nullptr);

    // The version line: "Version <version>  •  Build <build>", without the build part
    // when there is none.
    static QString versionLine(const QString& version, const QString& build);
    QLabel* versionLabel() const { return version_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emailSupport();

    QString supportAddress_;
    std::function<void()> onVersionTap_;
    QLabel* version_ = nullptr;
    QLabel* address_ = nullptr;
};

using QuenbyAboutFooter = AboutFooter;

} // namespace ravelin::design
