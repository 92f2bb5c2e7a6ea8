#include "uBookExceedList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shop::ui {

TFrmBookExceedList::TFrmBookExceedList(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmBookExceedList"));
    setWindowTitle(QStringLiteral("逾期未还"));
    setFixedSize(520, 300);
    auto* layout = new QVBoxLayout(this);
    LbNotice = new QLabel(QStringLiteral("逾期未还清单：该功能尚未完成。"), this);
    LbNotice->setObjectName(QStringLiteral("LbNotice"));
    LbNotice->setAlignment(Qt::AlignCenter);
    layout->addWidget(LbNotice, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BtClose"));
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, [this] { CloseWindow(); });
}

} // namespace shop::ui
