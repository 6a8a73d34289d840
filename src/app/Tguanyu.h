#pragma once

#include <QDialog>

namespace app {

// 关于本软件: a small tool window that a click anywhere closes. It names the books' folder and the program's.
class Tguanyu : public QDialog {
    Q_OBJECT
public:
    explicit Tguanyu(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace app
