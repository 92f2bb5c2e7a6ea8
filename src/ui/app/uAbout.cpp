#include "uAbout.h"

#include "framework/uFunction.h"
#include "uStartup.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace shop::ui {

TFrmAbout::TFrmAbout(const QString& corpName, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(420, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 120, 28, 20);
    layout->setSpacing(6);
    LbTitle = new QLabel(QStringLiteral("Veldra光碟租借销管理系统2006"), this);
    LbTitle->setObjectName(QStringLiteral("LbTitle"));
    QFont f = LbTitle->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    LbTitle->setFont(f);
    LbBuild = new QLabel(QStringLiteral("Build :2005-09-30"), this);
    LbBuild->setObjectName(QStringLiteral("LbBuild"));
    LbCorpName = new QLabel(corpName, this);
    LbCorpName->setObjectName(QStringLiteral("LbCorpName"));
    const QString web = QString::fromLatin1(MakerWebSite);
    const QString mail = QString::fromLatin1(MakerMail);
    LbWeb = new QLabel(QStringLiteral("网址：<a href=\"%1\">%1</a>").arg(web), this);
    LbWeb->setObjectName(QStringLiteral("LbWeb"));
    LbMail = new QLabel(QStringLiteral("邮件：<a href=\"mailto:%1\">%1</a>").arg(mail), this);
    LbMail->setObjectName(QStringLiteral("LbMail"));
    for (QLabel* l : {LbWeb, LbMail}) {
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(l, &QLabel::linkActivated, this, [](const QString& link) { OpenUrl(QUrl(link)); });
    }
    for (QLabel* l : {LbTitle, LbBuild, LbCorpName, LbWeb, LbMail}) {
        layout->addWidget(l);
    }
    layout->addStretch();
}

void TFrmAbout::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(250, 250, 252));
    // The top of the splash picture as the box's picture.
    const QPixmap picture = TFrmStartup::SplashPicture();
    p.drawPixmap(QRect(0, 0, width(), 110), picture, QRect(0, 40, picture.width(), 110 * picture.width() / width()));
    p.setPen(QColor(160, 160, 170));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmAbout::mousePressEvent(QMouseEvent*) {
    close();
}

void TFrmAbout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace shop::ui
