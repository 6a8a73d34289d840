#pragma once

#include <QTimer>
#include <QWidget>

namespace app {

// A status-bar pane whose text scrolls from right to left, one pixel per step.
class MarqueeLabel : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    int stepInterval() const { return timer_.interval(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void step();

    QString text_;
    int offset_ = 0;
    QTimer timer_;
};

} // namespace app
