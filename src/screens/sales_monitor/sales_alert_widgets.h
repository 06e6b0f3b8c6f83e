#pragma once

#include <QLabel>

#include <functional>

namespace ravelin::sales {

// "ONLINE" on the primary container colour, or "IN-STORE" on the tertiary one.
class SalesChannelBadge : public QLabel {
    Q_OBJECT
public:
    SalesChannelBadge(bool isOnline, QWidget* parent = nullptr);
    void setOnline(bool isOnline);
};

// The shop's stock of a sold line: "? at shop" in grey, "OOS" in red, "1 left" in
// orange, "3 left" in green; with a tap action it is a click target.
class SalesStockChip : public QLabel {
    Q_OBJECT
public:
    SalesStockChip(qint64 stock, std::function<void()> onTap = {}, QWidget* parent = nullptr);

    bool isTappable() const { return bool(onTap_); }
    void setStock(qint64 stock, std::function<void()> onTap);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
};

// A label that runs an action when tapped (a header, a further line, a title).
class TapLabel : public QLabel {
    Q_OBJECT
public:
    TapLabel(const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
};

} // namespace ravelin::sales
