/*
 * Shows a frameless about box of fixed size: a painted banner on top with the title, build, shop
 * name and two link labels below it. The constructor lays out the labels and routes link clicks to
 * OpenUrl. paintEvent draws the background, banner and border behind them. A mouse press on the
 * dialog or Esc closes it.
 */
#include "uAbout.h"

#include "framework/uFunction.h"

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
    // The top margin of 120 keeps the labels clear of the 110-pixel banner that paintEvent draws.
    layout->setContentsMargins(28, 120, 28, 20);
    layout->setSpacing(6);
    LbTitle = new QLabel(QStringLiteral("Veldra光碟租借销管理系统2006"), this);
    LbTitle->setObjectName(QStringLiteral("LbTitle"));
    QFont f = LbTitle->font();
    // The title is 4 points larger than the label's default font, and bold.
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
        // Rich text plus mouse-accessible links make linkActivated fire. External links are not
        // opened automatically, so each link goes through OpenUrl.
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
    p.setRenderHint(QPainter::Antialiasing);
    // The whole face is filled first, so the banner and border are drawn over a known background
    // on every repaint.
    p.fillRect(rect(), QColor(250, 250, 252));
    // The picture: the splash's night sky with two discs.
    QLinearGradient sky(0, 0, 0, 110);
    sky.setColorAt(0, QColor(12, 24, 64));
    sky.setColorAt(1, QColor(30, 50, 110));
    p.fillRect(QRect(0, 0, width(), 110), sky);
    // Two discs of radius 42 are placed from the right edge, 50 pixels apart. Each gets an 8-pixel
    // centre in the sky's colour.
    for (const QPointF& c : {QPointF(width() - 110, 55), QPointF(width() - 60, 62)}) {
        QRadialGradient g(c, 42);
        g.setColorAt(0.0, QColor(240, 240, 255));
        g.setColorAt(0.5, QColor(160, 200, 255));
        g.setColorAt(0.8, QColor(210, 150, 255));
        g.setColorAt(1.0, QColor(90, 110, 170));
        p.setBrush(g);
        p.setPen(QPen(QColor(220, 220, 240), 1));
        p.drawEllipse(c, 42, 42);
        p.setBrush(QColor(12, 24, 64));
        p.drawEllipse(c, 8, 8);
    }
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(28, 0, 200, 110), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Veldra"));
    p.setPen(QColor(160, 160, 170));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel so the 1-pixel pen's right and bottom edges fall inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmAbout::mousePressEvent(QMouseEvent*) {
    close();
}

void TFrmAbout::keyPressEvent(QKeyEvent* event) {
    // Esc closes directly. Every other key keeps the normal dialog handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace shop::ui
