#include "app/Tguanyu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

Tguanyu::Tguanyu(QWidget* parent)
    : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("Tguanyu"));
    setWindowTitle(QStringLiteral("关于本软件"));

    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/icons/about.png")));
    auto* title = new QLabel(QStringLiteral("Qandrel"));
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont(QStringLiteral("宋体"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* version = new QLabel(QStringLiteral("程序版本：6.8"));
    version->setObjectName(QStringLiteral("Label2"));

    auto* texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(version);
    texts->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 28, 20);
    layout->setSpacing(20);
    layout->addWidget(picture);
    layout->addLayout(texts);
    setFixedSize(sizeHint());
}

void Tguanyu::mousePressEvent(QMouseEvent*) {
    // The labels pass their clicks on to the window.
    accept();
}

} // namespace app
