#include "app/Tguanyu.h"

#include "store/ProgramFolder.h"

#include <QDir>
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

    // Where the books are, so a user can find them to copy or back up by hand, and where the import
    // template and the help document lie.
    const auto folderLabel = [](const char* name, const QString& caption, const QString& folder) {
        auto* label = new QLabel(caption + QDir::toNativeSeparators(QDir::cleanPath(folder)));
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    auto* books = folderLabel("Label3", QStringLiteral("账本文件夹："), store::dataFolder());
    auto* program = folderLabel("Label4", QStringLiteral("程序文件夹："), store::programFolder());

    auto* texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(version);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->setSpacing(20);
    top->addWidget(picture);
    top->addLayout(texts);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 28, 20);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(books);
    layout->addWidget(program);
    setFixedSize(sizeHint());
}

void Tguanyu::mousePressEvent(QMouseEvent*) {
    // The labels pass their clicks on to the window.
    accept();
}

} // namespace app
