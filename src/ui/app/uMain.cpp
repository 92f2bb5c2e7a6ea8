/*
 * Builds and runs the main window: a menu bar, a side panel of picture buttons bound to the same
 * QActions as the menu items, an MDI area for child forms and a three-part status bar with a date
 * line. PrepareFirstShow hides every function and builds the first login dialog in advance.
 * StartWhenShown defers InitForm until the event loop runs. InitForm logs in, confirms the
 * business date, loads shop settings and applies the operator's rights. Rights switch groups of
 * actions through m_moduleActions, indexed by module number, and the buttons follow because they
 * share those actions.
 */
#include "uMain.h"

#include "admin/Operators.h"
#include "admin/uChangePassword.h"
#include "admin/uParameter.h"
#include "admin/uRightSet.h"
#include "admin/uSysDate.h"
#include "bills/uBillBorrow.h"
#include "bills/uBillIn.h"
#include "bills/uBillOut.h"
#include "bills/uBookExceedList.h"
#include "bills/uReturnBill.h"
#include "catalogue/uBookData.h"
#include "catalogue/uBookReject.h"
#include "catalogue/uBookShort.h"
#include "catalogue/uFirstData.h"
#include "framework/uDMData.h"
#include "framework/uFunction.h"
#include "members/uReaderData.h"
#include "members/uReaderTypeData.h"
#include "queries/uQryBorrow.h"
#include "queries/uQryBorrowOrder.h"
#include "queries/uQryDayBorrow.h"
#include "queries/uQryDayIn.h"
#include "queries/uQryDayLent.h"
#include "queries/uQryDayOut.h"
#include "queries/uQryIn.h"
#include "queries/uQryOut.h"
#include "queries/uQryStatDlt.h"
#include "queries/uQryStatTotal.h"
#include "uAbout.h"
#include "uClearData.h"
#include "uLogin.h"
#include "uMaintenance.h"
#include "widgets/uLxHint.h"
#include "widgets/uLxXPMenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace shop::ui {

// The destructor resets this global only when it points at the window being destroyed.
TFrmMain* FrmMain = nullptr;

namespace {

const char* const StatusTitle = "Veldra光碟租借销管理 2006 Pro";
const char* const ContactText = "技术支持：support@veldra.example.com";

// Each menu item gets an object name so it can be found by name.
QAction* item(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The panel behind the image buttons; the pictures are painted on it, so their edges blend in.
const QColor PanelColour(232, 238, 247);

QFont pictureFont(int pixels, bool bold) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A picture on the panel's colour; its bottom-left pixel stays that colour, which the button
// leaves out.
QImage blankPicture(int width, int height) {
    QImage pic(width, height, QImage::Format_RGB32);
    pic.fill(PanelColour);
    return pic;
}

// The three pictures of an image button: a coloured disc with one character over the caption,
// pale at rest, bright under the mouse, pressed in while held.
struct ButtonPictures {
    QImage up, active, down;
};

ButtonPictures imagePictures(const QString& glyph, const QString& caption, const QColor& colour) {
    // lit picks the full colour and a framed background over the pale version. shift moves the
    // whole drawing by one pixel for the pressed look.
    auto draw = [&](bool lit, int shift) {
        QImage pic = blankPicture(84, 70);
        QPainter p(&pic);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(shift, shift);
        // The pale version keeps the hue, takes a third of the saturation and fixes the value at
        // 200. For (52, 120, 200) that gives hue 212, saturation 188/3 = 62, value 200.
        const QColor base = lit ? colour : QColor::fromHsv(colour.hsvHue(), colour.hsvSaturation() / 3, 200);
        if (lit) {
            p.setPen(QPen(colour.lighter(150), 1));
            p.setBrush(QColor(255, 255, 255, 170));
            // Only the lit pictures (active and down) get the translucent rounded frame.
            p.drawRoundedRect(QRectF(3.5, 1.5, 76, 66), 6, 6);
        }
        QRadialGradient g(QPointF(36, 14), 26);
        g.setColorAt(0, base.lighter(lit ? 170 : 130));
        // The edge of the disc is darker only in the shifted, pressed picture.
        g.setColorAt(1, shift ? base.darker(115) : base);
        p.setBrush(g);
        p.setPen(QPen(base.darker(130), 1));
        p.drawEllipse(QRectF(22, 4, 38, 38));
        p.setFont(pictureFont(18, true));
        p.setPen(Qt::white);
        p.drawText(QRect(22, 4, 38, 38), Qt::AlignCenter, glyph);
        p.setFont(pictureFont(13, lit));
        p.setPen(lit ? QColor(20, 60, 140) : QColor(70, 70, 80));
        // The caption runs under the disc, from y 45, across the picture's width.
        p.drawText(QRect(0, 45, 82, 20), Qt::AlignCenter, caption);
        return pic;
    };
    // The order is rest (pale, unshifted), under the mouse (lit, unshifted) and held (lit, shifted
    // by one pixel).
    return {draw(false, 0), draw(true, 0), draw(true, 1)};
}

// A text link's pictures: underlined blue text that turns orange under the mouse.
ButtonPictures linkPictures(const QString& caption) {
    const QFont font = pictureFont(13, false);
    // The extra 24 pixels cover the 16-pixel left offset for the marker and some trailing room.
    const int width = QFontMetrics(font).horizontalAdvance(caption) + 24;
    auto draw = [&](const QColor& ink, bool marker) {
        // Pictures are at least 120 wide. A caption 60 pixels wide gives width 84, so it is drawn
        // 120 wide.
        QImage pic = blankPicture(std::max(width, 120), 22);
        QPainter p(&pic);
        p.setRenderHint(QPainter::Antialiasing);
        if (marker) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            // The triangle marker appears only in the hover and pressed pictures.
            p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(12, 11), QPointF(6, 16)}));
        }
        QFont underlined = font;
        underlined.setUnderline(true);
        p.setFont(underlined);
        p.setPen(ink);
        p.drawText(QRect(16, 0, pic.width() - 16, 21), Qt::AlignLeft | Qt::AlignVCenter, caption);
        return pic;
    };
    // Blue at rest, orange under the mouse, darker orange while pressed.
    return {draw(QColor(26, 79, 160), false), draw(QColor(214, 96, 0), true), draw(QColor(150, 60, 0), true)};
}

} // namespace

// The order matters: the central widget and its row must exist before buildButtons, which adds its
// panel to that row before the MDI area, so the panel sits on the left.
TFrmMain::TFrmMain(TDMData& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QApplication::applicationDisplayName());
    resize(1024, 700);

    MDIArea = new QMdiArea(this);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setBackground(QColor(58, 110, 165));

    buildMenu();
    auto* centre = new QWidget(this);
    auto* row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setCentralWidget(centre);
    buildButtons();
    row->addWidget(MDIArea, 1);
    buildStatusBar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The date line refreshes twice a second. The timer starts only after a successful login in
    // InitForm.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { updateClock(); });
}

TFrmMain::~TFrmMain() {
    // Another window may have been assigned to FrmMain since, so it is cleared only when it still
    // points here.
    if (FrmMain == this) {
        FrmMain = nullptr;
    }
}

shop::Session& TFrmMain::session() const {
    return m_dm.session();
}

void TFrmMain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Every menu is built before listModuleActions and connectMenu, which read the action pointers
    // they create.
    buildBasicMenu(bar);
    buildBusinessMenu(bar);
    buildQueryMenu(bar);
    buildSystemMenu(bar);
    buildHelpMenu(bar);
    listModuleActions();
    connectMenu();
}

void TFrmMain::buildBasicMenu(QMenuBar* bar) {
    MenuBasic = bar->addMenu(QStringLiteral("【基本资料】"));
    NBookWordSet = item(MenuBasic, "NBookWordSet", QStringLiteral("基本设置"));
    NBookSet = item(MenuBasic, "NBookSet", QStringLiteral("光碟管理"));
    MenuBasic->addSeparator();
    NReaderSet = item(MenuBasic, "NReaderSet", QStringLiteral("会员管理"));
    NReaderSortSet = item(MenuBasic, "NReaderSortSet", QStringLiteral("会员级别"));
    MenuBasic->addSeparator();
    NBookReject = item(MenuBasic, "NBookReject", QStringLiteral("光碟报废"));
    NBookShort = item(MenuBasic, "NBookShort", QStringLiteral("缺碟登记"));
    NExit = item(MenuBasic, "NExit", QStringLiteral("退出"));
}

void TFrmMain::buildBusinessMenu(QMenuBar* bar) {
    MenuBusiness = bar->addMenu(QStringLiteral("【业务管理】"));
    NBorrow = item(MenuBusiness, "NBorrow", QStringLiteral("光碟租借"));
    NReturn = item(MenuBusiness, "NReturn", QStringLiteral("光碟归还"));
    NOut = item(MenuBusiness, "NOut", QStringLiteral("光碟销售"));
    NIn = item(MenuBusiness, "NIn", QStringLiteral("光碟进货"));
}

void TFrmMain::buildQueryMenu(QMenuBar* bar) {
    MenuQuery = bar->addMenu(QStringLiteral("【报表查询】"));
    NQryBorrow = item(MenuQuery, "NQryBorrow", QStringLiteral("借还查询"));
    NQryOut = item(MenuQuery, "NQryOut", QStringLiteral("销售查询"));
    NQryIn = item(MenuQuery, "NQryIn", QStringLiteral("进货查询"));
    NQryBorrowOrder = MenuQuery->addMenu(QStringLiteral("租借排名"));
    NQryBorrowOrder->setObjectName(QStringLiteral("NQryBorrowOrder"));
    NBorrowList = item(NQryBorrowOrder, "NBorrowList", QStringLiteral("租借会员排行榜"));
    NBorrowList1 = item(NQryBorrowOrder, "NBorrowList1", QStringLiteral("租借光碟排行榜"));
    MenuQuery->addSeparator();
    NDayCheck = MenuQuery->addMenu(QStringLiteral("每日盘点"));
    NDayCheck->setObjectName(QStringLiteral("NDayCheck"));
    NDayBorrow = item(NDayCheck, "NDayBorrow", QStringLiteral("每日租借"));
    NDayReturn = item(NDayCheck, "NDayReturn", QStringLiteral("每日归还"));
    NDayIn = item(NDayCheck, "NDayIn", QStringLiteral("每日进碟"));
    NDayOut = item(NDayCheck, "NDayOut", QStringLiteral("每日销售"));
    NQryStat = MenuQuery->addMenu(QStringLiteral("收支查询"));
    NQryStat->setObjectName(QStringLiteral("NQryStat"));
    NQryStatDlt = item(NQryStat, "NQryStatDlt", QStringLiteral("收支明细查询"));
    NQryStatTotal = item(NQryStat, "NQryStatTotal", QStringLiteral("收支汇总查询"));
}

void TFrmMain::buildSystemMenu(QMenuBar* bar) {
    MenuSystem = bar->addMenu(QStringLiteral("【系统 管理】"));
    NChangeOperator = item(MenuSystem, "NChangeOperator", QStringLiteral("更换操作员"));
    NChangePassword = item(MenuSystem, "NChangePassword", QStringLiteral("更换口令"));
    NOperatorRight = item(MenuSystem, "NOperatorRight", QStringLiteral("操作员及权限"));
    NParameter = item(MenuSystem, "NParameter", QStringLiteral("系统设置"));
    MenuSystem->addSeparator();
    NCopa = item(MenuSystem, "NCopa", QStringLiteral("数据修复"));
    NBackup = item(MenuSystem, "NBackup", QStringLiteral("数据备份"));
    NRestore = item(MenuSystem, "NRestore", QStringLiteral("数据恢复"));
    NClearData = item(MenuSystem, "NClearData", QStringLiteral("数据清理"));
}

void TFrmMain::buildHelpMenu(QMenuBar* bar) {
    MenuHelp = bar->addMenu(QStringLiteral("【系统帮助】"));
    MenuItemContents = item(MenuHelp, "MenuItemContents", QStringLiteral("帮助主题"));
    // The main window's F1. A child window with help of its own claims the key first (TFrmBase).
    MenuItemContents->setShortcut(QKeySequence(Qt::Key_F1));
    NChkMenu = item(MenuHelp, "NChkMenu", QStringLiteral("快捷菜单"));
    NChkMenu->setCheckable(true);
    NChkMenu->setChecked(true);
    // It does nothing, and a click must not take its tick away.
    connect(NChkMenu, &QAction::toggled, NChkMenu, [this](bool on) {
        if (!on) {
            NChkMenu->setChecked(true);
        }
    });
    MenuHelp->addSeparator();
    N9 = item(MenuHelp, "N9", QStringLiteral("技术服务网站"));
    N6 = item(MenuHelp, "N6", QStringLiteral("访问Veldra网站"));
    MenuItemAbout = item(MenuHelp, "MenuItemAbout", QStringLiteral("关于本软件"));
}

void TFrmMain::listModuleActions() {
    // Which components each module switches; a sub-menu switches with all its items.
    auto withItems = [](QMenu* m) {
        std::vector<QAction*> list{m->menuAction()};
        for (QAction* a : m->actions()) {
            list.push_back(a);
        }
        return list;
    };
    // Entry i is the action group of module i as ApplyRights indexes it: 0 is NBookSet, 13 the
    // ranking sub-menu with its two items, 20 NClearData. Items not listed here, such as exit,
    // operator change, password, repair and help, are never switched by rights.
    m_moduleActions = {{{NBookSet},
                        {NBookWordSet},
                        {NReaderSet},
                        {NReaderSortSet},
                        {NBookReject},
                        {NBookShort},
                        {NBorrow},
                        {NReturn},
                        {NIn},
                        {NOut},
                        {NQryBorrow},
                        {NQryIn},
                        {NQryOut},
                        withItems(NQryBorrowOrder),
                        withItems(NDayCheck),
                        withItems(NQryStat),
                        {NOperatorRight},
                        {NParameter},
                        {NBackup},
                        {NRestore},
                        {NClearData}}};
}

void TFrmMain::connectMenu() {
    // These ten items open child forms in the MDI area. The rest call dialog or query entry points
    // directly.
    connect(NBookSet, &QAction::triggered, this, [this] { OpenChildForm<TFrmBookData>(); });
    connect(NReaderSet, &QAction::triggered, this, [this] { OpenChildForm<TFrmReaderData>(); });
    connect(NReaderSortSet, &QAction::triggered, this, [this] { OpenChildForm<TFrmReaderTypeData>(); });
    connect(NIn, &QAction::triggered, this, [this] { OpenChildForm<TFrmBillIn>(); });
    connect(NOut, &QAction::triggered, this, [this] { OpenChildForm<TFrmBillOut>(); });
    connect(NBorrow, &QAction::triggered, this, [this] { OpenChildForm<TFrmBillBorrow>(); });
    connect(NReturn, &QAction::triggered, this, [this] { OpenChildForm<TFrmReturnBill>(); });
    connect(NBookWordSet, &QAction::triggered, this, [this] { OpenChildForm<TFrmFirstData>(); });
    connect(NBookShort, &QAction::triggered, this, [this] { OpenChildForm<TFrmBookShortData>(); });
    connect(NBookReject, &QAction::triggered, this, [this] { OpenChildForm<TFrmBookRejectData>(); });
    connect(NChangePassword, &QAction::triggered, this, [this] { ShowChangePassword(this); });
    connect(NOperatorRight, &QAction::triggered, this, [this] { ShowRightSet(this); });
    connect(NParameter, &QAction::triggered, this, [this] { ShowParameter(this); });
    connect(NCopa, &QAction::triggered, this, [this] { DataRepair(this); });
    connect(NBackup, &QAction::triggered, this, [this] { DataBackup(this); });
    connect(NRestore, &QAction::triggered, this, [this] { DataRestore(this); });
    connect(NClearData, &QAction::triggered, this, [this] { ShowClearData(this); });
    connect(NQryBorrow, &QAction::triggered, this, [this] { TFrmQryBorrow::Execute(this); });
    connect(NDayBorrow, &QAction::triggered, this, [this] { TFrmQryDayBorrow::Execute(this); });
    connect(NDayReturn, &QAction::triggered, this, [this] { TFrmQryDayLent::Execute(this); });
    connect(NQryIn, &QAction::triggered, this, [this] { ExecuteBillQuery<TFrmQryIn>(this); });
    connect(NQryOut, &QAction::triggered, this, [this] { ExecuteBillQuery<TFrmQryOut>(this); });
    connect(NDayIn, &QAction::triggered, this, [this] { TFrmQryDayIn(this).Execute(); });
    connect(NDayOut, &QAction::triggered, this, [this] { TFrmQryDayOut(this).Execute(); });
    connect(NBorrowList, &QAction::triggered, this, [this] { TFrmQryBorrowOrder::Execute(this); });
    connect(NBorrowList1, &QAction::triggered, this, [this] { TFrmQryBorrowOrder1::Execute(this); });
    connect(NQryStatDlt, &QAction::triggered, this, [this] { TFrmQryStatDlt::Execute(this); });
    connect(NQryStatTotal, &QAction::triggered, this, [this] { TFrmQryStatTotal::Execute(this); });
    // Exit goes through close, so closeEvent's question and shutdown apply.
    connect(NExit, &QAction::triggered, this, &QWidget::close);
    connect(NChangeOperator, &QAction::triggered, this, [this] { NChangeOperatorClick(); });
    // An empty topic is passed, letting OpenHelp choose what to show.
    connect(MenuItemContents, &QAction::triggered, this, [] { OpenHelp(QString()); });
    connect(N9, &QAction::triggered, this, [] { OpenUrl(QUrl(QString::fromLatin1(MakerSupportSite))); });
    connect(N6, &QAction::triggered, this, [] { OpenUrl(QUrl(QString::fromLatin1(MakerWebSite))); });
    connect(MenuItemAbout, &QAction::triggered, this, [this] { MenuItemAboutClick(); });
}

void TFrmMain::buildButtons() {
    auto* panel = new QWidget(centralWidget());
    m_buttonPanel = panel;
    panel->setObjectName(QStringLiteral("PanelButtons"));
    panel->setFixedWidth(210);
    // The panel paints PanelColour itself, which the button pictures are filled with, so their
    // edges do not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, PanelColour);
    panel->setPalette(pal);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);

    // Each button shares its item's enabled state, hint and handler through its default action, so
    // rights switch both at once. The button draws its own three pictures; the item carries the
    // normal one as its icon (not shown in the menu), as a button takes its icon from the item again
    // whenever the item changes.
    auto gifButton = [&](QWidget* parent, const char* name, QAction* action, const ButtonPictures& pictures) {
        auto* b = new tLxGifButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        action->setIcon(QIcon(QPixmap::fromImage(pictures.up)));
        action->setIconVisibleInMenu(false);
        b->setDefaultAction(action);
        b->SetUpGlyph(pictures.up);
        b->SetActiveGlyph(pictures.active);
        b->SetDownGlyph(pictures.down);
        b->SetGlyphsTransparent(true);
        b->SetTransparent(true);
        // A fixed size stops the layouts from stretching the pictures.
        b->setFixedSize(b->sizeHint());
        return b;
    };
    auto imageButton = [&](QWidget* parent, const char* name, QAction* action, const QString& glyph,
                           const QColor& colour) {
        // The picture's caption is the action's text, so it always matches the menu.
        return gifButton(parent, name, action, imagePictures(glyph, action->text(), colour));
    };
    auto band = [&](const QString& title) {
        auto* box = new QGroupBox(title, panel);
        column->addWidget(box);
        return box;
    };

    QGroupBox* top = band(QStringLiteral("基本资料"));
    auto* topGrid = new QGridLayout(top);
    GbtBookSet = imageButton(top, "GbtBookSet", NBookSet, QStringLiteral("碟"), QColor(52, 120, 200));
    GbtReaderSet = imageButton(top, "GbtReaderSet", NReaderSet, QStringLiteral("会"), QColor(46, 160, 100));
    GbtReaderSortSet =
        imageButton(top, "GbtReaderSortSet", NReaderSortSet, QStringLiteral("级"), QColor(200, 140, 40));
    GbtBookWordSet =
        imageButton(top, "GbtBookWordSet", NBookWordSet, QStringLiteral("设"), QColor(120, 90, 190));
    topGrid->addWidget(GbtBookSet, 0, 0);
    topGrid->addWidget(GbtReaderSet, 0, 1);
    topGrid->addWidget(GbtReaderSortSet, 1, 0);
    topGrid->addWidget(GbtBookWordSet, 1, 1);

    QGroupBox* middle = band(QStringLiteral("业务管理"));
    auto* midGrid = new QGridLayout(middle);
    GbtBorrow = imageButton(middle, "GbtBorrow", NBorrow, QStringLiteral("租"), QColor(220, 90, 60));
    GbtReturn = imageButton(middle, "GbtReturn", NReturn, QStringLiteral("还"), QColor(40, 150, 170));
    GbtOut = imageButton(middle, "GbtOut", NOut, QStringLiteral("售"), QColor(210, 70, 130));
    GbtIn = imageButton(middle, "GbtIn", NIn, QStringLiteral("进"), QColor(90, 130, 60));
    midGrid->addWidget(GbtBorrow, 0, 0);
    midGrid->addWidget(GbtReturn, 0, 1);
    midGrid->addWidget(GbtOut, 1, 0);
    midGrid->addWidget(GbtIn, 1, 1);

    QGroupBox* bottom = band(QStringLiteral("查询统计"));
    auto* links = new QVBoxLayout(bottom);
    auto link = [&](const char* name, QAction* action, const QString& caption) {
        // Link captions are given separately and need not match the menu text.
        auto* b = gifButton(bottom, name, action, linkPictures(caption));
        b->setCursor(Qt::PointingHandCursor);
        links->addWidget(b);
        return b;
    };
    GbtQryBorrow = link("GbtQryBorrow", NQryBorrow, QStringLiteral("借还查询"));
    GbtQryOut = link("GbtQryOut", NQryOut, QStringLiteral("销售查询"));
    GbtQryIn = link("GbtQryIn", NQryIn, QStringLiteral("进货查询"));
    GbtQryStatDlt = link("GbtQryStatDlt", NQryStatDlt, QStringLiteral("收支明细查询"));
    GbtBorrowList1 = link("GbtBorrowList1", NBorrowList1, QStringLiteral("租借光碟排行榜"));
    GbtBorrowList = link("GbtBorrowList", NBorrowList, QStringLiteral("租借会员排行榜"));
    column->addStretch();
    // The central widget's layout is the QHBoxLayout made in the constructor, which is what the
    // cast relies on.
    static_cast<QHBoxLayout*>(centralWidget()->layout())->addWidget(panel);
}

void TFrmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // The first two parts keep minimum widths. The third gets stretch factor 1 and takes the rest
    // of the bar.
    const int widths[] = {250, 200, 180};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(bar);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(widths[i]);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        bar->addWidget(l, i == 2 ? 1 : 0);
        // Slot 0 holds the title, slot 1 the operator and slot 2 the date line.
        StatusPanels[size_t(i)] = l;
    }
    StatusPanels[0]->setText(QString::fromUtf8(StatusTitle));
}

QString TFrmMain::ClockLine(const shop::Date& date) {
    // Year, month and day are written without zero padding. The weekday number is turned into a
    // name by WeekdayName, and the contact text follows.
    return QStringLiteral("今天是 %1年%2月%3日 ").arg(date.year()).arg(date.month()).arg(date.day()) +
           QStringLiteral("   星期") + WeekdayName(int(date.weekday())) + QStringLiteral(" ") +
           QString::fromUtf8(ContactText);
}

void TFrmMain::updateClock() {
    // The line shows the session's business date, not the clock. The timer re-reads it, so a
    // changed SysDate appears within half a second.
    StatusPanels[2]->setText(ClockLine(session().SysDate));
}

void TFrmMain::setFunctionsOpen(bool open) {
    // Every item of every menu, sub-menus with theirs; the image buttons follow their items.
    std::vector<QMenu*> menus{MenuBasic, MenuBusiness, MenuQuery, MenuSystem, MenuHelp};
    // The loop uses an index instead of range iteration, because push_back may reallocate the
    // vector. Sub-menus appended during the loop are visited later in the same loop.
    for (size_t i = 0; i < menus.size(); ++i) {
        menus[i]->menuAction()->setEnabled(open);
        for (QAction* a : menus[i]->actions()) {
            a->setEnabled(open);
            if (QMenu* sub = a->menu()) {
                menus.push_back(sub);
            }
        }
    }
    // The menu bar and button panel are hidden as well as disabled, so closed functions are not
    // visible either.
    menuBar()->setVisible(open);
    m_buttonPanel->setVisible(open);
}

void TFrmMain::StartWhenShown() {
    // Nothing of the program is reachable, or even seen, before somebody has logged in.
    setFunctionsOpen(false);
    // After the frame is on screen, as the login belongs in front of it.
    QTimer::singleShot(0, this, [this] {
        // A zero-delay single shot runs once the event loop is running. A failed login closes the
        // window; closeEvent asks its question only when SysUserCode is set.
        if (!InitForm()) {
            close();
        }
    });
}

void TFrmMain::PrepareFirstShow() {
    // Every tool-tip of the program in the flat hint window; the main window's menus and controls
    // in the flat look (the other windows keep the standard one).
    new TLxHint(this);
    (new TLxXPMenu(this))->SetActive(true);
    setFunctionsOpen(false);
    // Without a window manager (a bare X server) maximising does nothing; fill the screen anyway.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available geometry leaves out task bars and docks.
        setGeometry(screen->availableGeometry());
    }
    ensurePolished();
    layout()->activate();
    // Polishing, activating the layout and creating the native window here do the work in advance,
    // so it does not fall on the first show.
    winId(); // the native window, still unmapped
    // The first login dialog is built, sized and given its native window now. InitForm takes it
    // over once.
    m_firstLogin = std::make_unique<TFrmLogin>(this);
    m_firstLogin->ensurePolished();
    m_firstLogin->layout()->activate();
    m_firstLogin->adjustSize();
    m_firstLogin->winId();
}

bool TFrmMain::InitForm() {
    setFunctionsOpen(false);
    // The prepared dialog is moved out and freed by ShowLogin, leaving m_firstLogin empty. Every
    // later call builds a new dialog.
    const QString code = m_firstLogin ? ShowLogin(std::move(m_firstLogin)) : ShowLogin(this);
    // An empty code means nobody logged in, and the caller closes the window.
    if (code.isEmpty()) {
        return false;
    }
    // Everything as at start-up (all enabled); the operator's rights then close what he may not use.
    setFunctionsOpen(true);
    shop::Session& s = session();
    s.SysUserCode = code.toStdString();
    // The business date is confirmed before any settings are loaded. It is stored however that
    // dialog closes.
    ShowSysDate(s, this);
    RunGuarded([&] {
        shop::Connection& conn = m_dm.ADOConnection1();
        // An unknown code leaves the name empty instead of failing.
        s.SysUserName = shop::OperatorName(conn, s.SysUserCode).value_or(std::string());
        shop::LoadShopSettings(conn, s);
        setWindowTitle(QString::fromStdString(s.SysCorpName));
        // Rights are applied after every function was opened above. Modules without a row
        // therefore stay enabled.
        ApplyRights();
        // SysIfExcced is filled by LoadShopSettings, so this check must follow it.
        if (s.SysIfExcced) {
            auto* list = OpenChildForm<TFrmBookExceedList>();
            if (QMdiSubWindow* sub = list->MdiSubWindow()) {
                const QSize client = MDIArea->viewport()->size();
                // The list is centred in the MDI viewport. An 800×500 viewport and a 400×300
                // window give position (200, 100).
                sub->move((client.width() - sub->width()) / 2, (client.height() - sub->height()) / 2);
            }
        }
        StatusPanels[1]->setText(QStringLiteral("管理员：") + QString::fromStdString(s.SysUserName));
        updateClock();
        // When a guarded step fails, the steps after it are skipped, but InitForm still returns
        // true and the window stays open.
        Timer1->start();
    });
    return true;
}

void TFrmMain::ApplyRights() {
    // Each row pairs a module number with a granted flag. The number indexes m_moduleActions,
    // which has 21 entries.
    const auto rows = shop::OperatorRights(m_dm.ADOConnection1(), session().SysUserCode);
    for (const auto& [module, granted] : rows) {
        for (QAction* a : m_moduleActions[size_t(module)]) {
            // For a sub-menu module this switches the sub-menu's own action together with each of
            // its items.
            a->setEnabled(granted);
        }
    }
}

void TFrmMain::NChangeOperatorClick() {
    const QString code = ShowLogin(this);
    // Cancel returns an empty code and the current operator stays. A dialog closed by its close
    // box returns the code stored earlier.
    if (code.isEmpty()) {
        return;
    }
    RunGuarded([&] {
        shop::Session& s = session();
        s.SysUserCode = code.toStdString();
        s.SysUserName = shop::OperatorName(m_dm.ADOConnection1(), s.SysUserCode).value_or(std::string());
        // Each module listed in the new operator's rows is set to its granted state.
        ApplyRights();
        StatusPanels[1]->setText(QStringLiteral("管理员：") + QString::fromStdString(s.SysUserName));
    });
}

void TFrmMain::MenuItemAboutClick() {
    // The shop name shown comes from the session, as loaded by LoadShopSettings.
    TFrmAbout about(QString::fromStdString(session().SysCorpName), this);
    about.exec();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // The question is asked only once someone is logged in, so a cancelled first login closes
    // without asking.
    if (!session().SysUserCode.empty()) {
        const auto answer = AskQuestion(QStringLiteral("提示！"), QStringLiteral("确定退出租借销管理系统？"),
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // Child windows go first, each with its own question about unsaved input.
    MDIArea->closeAllSubWindows();
    // If any child window refused to close, the main window stays open too.
    if (!MDIArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    Timer1->stop();
    // The data module is destroyed only after every child window has closed and the date timer has
    // stopped.
    m_dm.DataModuleDestroy();
    event->accept();
}

void TFrmMain::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // Esc never closes the main window
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace shop::ui
