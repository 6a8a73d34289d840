#pragma once

#include <QDialog>

namespace ui {

// A task window: created once at start-up and shown modally again and again. Every opening resets it
// through FormShow, whose errors go to the default error display; restoring it from minimised does not.
class TaskWindow : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace ui
