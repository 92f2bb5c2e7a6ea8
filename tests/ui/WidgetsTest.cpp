// The widget library at pixel level: the picture button's blend, see-through colour and fade, the
// flat hint window's placement and wrapping, and the flat menu look.

#include "widgets/uLxColors.h"
#include "widgets/uLxGifButton.h"
#include "widgets/uLxHint.h"
#include "widgets/uLxXPMenu.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

using namespace shop::ui;

namespace {

// RGB32 has no alpha channel, so every pixel read back from these images compares as an opaque
// colour.
QImage filled(int w, int h, const QColor& colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Reads one pixel as a QColor; with RGB32 the alpha is always 255, so QColor equality checks only
// the colour.
QColor at(const QImage& img, int x, int y) {
    return QColor::fromRgb(img.pixel(x, y));
}

// Move events carry NoButton and presses and releases carry LeftButton; `held` is the button state
// after the event, so a release passes NoButton.
void sendMouse(QWidget& w, QEvent::Type type, const QPoint& pos, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w.mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// An enter event at local point (5, 5), the same point the fade and click tests treat as inside
// the button.
void enter(QWidget& w) {
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(w.mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(&w, &e);
}

void leave(QWidget& w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

// A button on a plain parent, fading from black to white; the timer is left to the test.
struct FadeFixture {
    // The parent owns the button through Qt's parent link, so the raw pointer below is freed along
    // with it.
    QWidget parent;
    tLxGifButton* button;
    QAction action{QStringLiteral("租借")};
    int clicks = 0;
    // Up is black, active is white and down is red, so during a fade the red channel equals 255
    // times the blend factor.
    FadeFixture() : button(new tLxGifButton(&parent)) {
        button->SetUpGlyph(filled(10, 10, Qt::black));
        button->SetActiveGlyph(filled(10, 10, Qt::white));
        button->SetDownGlyph(filled(10, 10, Qt::red));
        // The interval is so long that the button's timer never fires during a test, and the tests
        // call FadeInStep and FadeOutStep themselves.
        button->SetInterval(1000000);
        // Away from the corner, where a window system's own cursor would enter it.
        button->setGeometry(20, 20, 10, 10);
        // Clicking the button triggers the action, which increments the counter, so `clicks`
        // counts the clicks that really went through.
        button->setDefaultAction(&action);
        QObject::connect(&action, &QAction::triggered, [this] { ++clicks; });
        parent.resize(60, 60);
        parent.show();
    }
    // Reads the red channel of pixel (4, 4). With the black and white pictures this is the grey
    // level being shown, from 0 to 255.
    int shownGrey() { return at(button->grab().toImage(), 4, 4).red(); }
};

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    // Lighten moves each channel toward 255 by the given percentage, for example 0 + 255 × 50% =
    // 127.5, which rounds to 128, and 100 + 155 × 50% = 177.5, which rounds to 178. Percentages
    // over 100 are capped, and a negative darken brightens.
    void colourRules_data() {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("lighten");
        QTest::addColumn<QColor>("lightened");
        QTest::addColumn<int>("darken");
        QTest::addColumn<QColor>("darkened");
        // Channels already at 255 stay at 255 when lightened.
        QTest::newRow("half way") << QColor(0, 100, 255) << 50 << QColor(128, 178, 255) << 10
                                  << QColor(0, 92, 245);
        QTest::newRow("capped at 100")
            << QColor(10, 20, 30) << 150 << QColor(255, 255, 255) << 40 << QColor(0, 0, 0);
        QTest::newRow("negative darkens up")
            << QColor(250, 100, 0) << 0 << QColor(250, 100, 0) << -40 << QColor(255, 142, 40);
    }
    void colourRules() {
        QFETCH(QColor, colour);
        QFETCH(int, lighten);
        QFETCH(QColor, lightened);
        QFETCH(int, darken);
        QFETCH(QColor, darkened);
        QCOMPARE(Lighten(colour, lighten), lightened);
        QCOMPARE(Darken(colour, darken), darkened);
        // Stored colours read low byte first: red.
        QCOMPARE(WinColor(0x53D2FF), QColor(0xFF, 0xD2, 0x53));
    }

    // Each channel moves from its own value toward the other picture's by the factor, with the
    // factor clamped to [0, 1]. For 0.3: 200 − 200 × 0.3 = 140, 255 × 0.3 = 76.5, which rounds to
    // 77, and 100 − 30 = 70.
    void blendMovesEveryChannelAndIgnoresOtherSizes_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("0") << 0.0 << QColor(200, 0, 100);
        QTest::newRow("0.3") << 0.3 << QColor(140, 77, 70);
        QTest::newRow("0.5 rounds") << 0.5 << QColor(100, 128, 50);
        QTest::newRow("1") << 1.0 << QColor(0, 255, 0);
        QTest::newRow("below 0 is 0") << -1.0 << QColor(200, 0, 100);
        QTest::newRow("above 1 is 1") << 2.0 << QColor(0, 255, 0);
    }
    void blendMovesEveryChannelAndIgnoresOtherSizes() {
        QFETCH(double, factor);
        QFETCH(QColor, expected);
        TEffectBmp own(filled(5, 3, QColor(200, 0, 100)));
        own.Blend(TEffectBmp(filled(5, 3, QColor(0, 255, 0))), factor);
        const QImage out = own.Image();
        QCOMPARE(at(out, 0, 0), expected);
        QCOMPARE(at(out, 4, 2), expected);

        // A picture of any other size, larger or smaller in either direction, leaves the image
        // untouched.
        for (const QSize other : {QSize(4, 3), QSize(5, 4), QSize(1, 1)}) {
            TEffectBmp first(filled(5, 3, QColor(200, 0, 100)));
            first.Blend(TEffectBmp(filled(other.width(), other.height(), Qt::green)), factor);
            QCOMPARE(at(first.Image(), 2, 1), QColor(200, 0, 100));
        }
    }

    // For widths 1 to 6 the row length in bytes is 3 × width rounded up to a multiple of 4; for
    // example, width 1 gives 3 bytes and a stride of 4.
    void pixelBufferRowsAreBlueGreenRedPaddedToFourBytes() {
        for (int width = 1; width <= 6; ++width) {
            TEffectBmp bmp(filled(width, 2, QColor(10, 20, 30)));
            QCOMPARE(int(bmp.ScanLine(1) - bmp.ScanLine(0)), bmp.Stride());
            QCOMPARE(bmp.Stride() % 4, 0);
            QCOMPARE(bmp.ByteSize(), bmp.Stride() * 2);
            // Pixel bytes are stored blue first, so the first byte is 30 (blue) and the third is
            // 10 (red).
            QCOMPARE(int(bmp.ScanLine(0)[0]), 30);
            QCOMPARE(int(bmp.ScanLine(0)[2]), 10);
        }
    }

    // The bottom-left pixel (0, 3) is green, so under TransparentDefault green is the see-through
    // colour.
    void transparentColourIsTheBottomLeftPixel() {
        QImage picture = filled(4, 4, Qt::blue);
        picture.setPixel(0, 3, QColor(Qt::green).rgb());
        picture.setPixel(3, 0, QColor(Qt::green).rgb());
        picture.setPixel(1, 1, QColor(Qt::yellow).rgb());
        auto drawn = [&](std::uint32_t key) {
            QImage canvas = filled(4, 4, Qt::red);
            QPainter p(&canvas);
            DrawTransparentBitmap(p, 0, 0, picture, key);
            return canvas;
        };
        // The red canvas shows wherever the picture is see-through, so red at a pixel means that
        // pixel was skipped.
        const QImage byCorner = drawn(TransparentDefault);
        QCOMPARE(at(byCorner, 0, 3), QColor(Qt::red));
        QCOMPARE(at(byCorner, 3, 0), QColor(Qt::red)); // the same colour anywhere is see-through
        QCOMPARE(at(byCorner, 1, 1), QColor(Qt::yellow));
        QCOMPARE(at(byCorner, 2, 2), QColor(Qt::blue));
        // TransparentNone draws every pixel, including the corner colour.
        const QImage opaque = drawn(TransparentNone);
        QCOMPARE(at(opaque, 0, 3), QColor(Qt::green));
        const QImage byValue = drawn(0x00FFFF); // yellow, stored low byte first
        QCOMPARE(at(byValue, 1, 1), QColor(Qt::red));
        QCOMPARE(at(byValue, 0, 3), QColor(Qt::green));
    }

    // The picture is magenta, with a blue line on row 10 from x = 5 to 14. Its bottom-left pixel
    // is magenta, so with see-through glyphs and a transparent button the parent's green must show
    // around the line.
    void buttonShowsItsParentThroughTheSeeThroughColour() {
        QWidget parent;
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, QColor(10, 200, 30));
        parent.setPalette(pal);
        parent.setAutoFillBackground(true);
        parent.resize(60, 60);
        auto* b = new tLxGifButton(&parent);
        QImage up = filled(20, 20, Qt::magenta);
        for (int x = 5; x < 15; ++x) {
            up.setPixel(x, 10, QColor(Qt::blue).rgb());
        }
        b->SetUpGlyph(up);
        b->SetActiveGlyph(up);
        b->SetGlyphsTransparent(true);
        b->SetTransparent(true);
        b->setGeometry(10, 10, 20, 20);
        parent.show();
        QImage shown = b->grab().toImage();
        // (2, 2) is magenta in the picture, so the parent's own colour (10, 200, 30) is expected
        // there.
        QCOMPARE(at(shown, 2, 2), QColor(10, 200, 30));
        QCOMPARE(at(shown, 7, 10), QColor(Qt::blue));

        // Without both pictures only the background is shown.
        b->SetActiveGlyph(QImage());
        shown = b->grab().toImage();
        QCOMPARE(at(shown, 7, 10), QColor(10, 200, 30));
    }

    // Each step moves the factor by 0.1, so after step s the grey is lround(25.5 × s). For
    // example, step 3 gives 76.5, which lround rounds to 77.
    void fadeTakesTenStepsAndContinuesFromWhereItWas() {
        FadeFixture f;
        tLxGifButton& b = *f.button;
        QCOMPARE(f.shownGrey(), 0);
        enter(b);
        QVERIFY(b.Fading());
        for (int step = 1; step <= 10; ++step) {
            b.FadeInStep();
            // The fade reaches step 10 exactly, with factor 1.0, and then stops fading by itself.
            QCOMPARE(f.shownGrey(), int(std::lround(255 * step / 10.0)));
        }
        QVERIFY(!b.Fading());
        QCOMPARE(b.Factor(), 1.0);

        // Three steps out from 1.0 leave 0.7, which is shown as lround(178.5) = 179.
        leave(b);
        QVERIFY(b.Fading());
        for (int i = 0; i < 3; ++i) {
            b.FadeOutStep();
        }
        QCOMPARE(f.shownGrey(), int(std::lround(255 * 0.7)));
        // Back in during the fade-out: on from 0.7, not from the start.
        enter(b);
        b.FadeInStep();
        QCOMPARE(f.shownGrey(), int(std::lround(255 * 0.8)));
        b.FadeInStep();
        b.FadeInStep();
        QVERIFY(!b.Fading());
        QCOMPARE(b.Factor(), 1.0);

        // With the real timer the fade runs out by itself.
        b.SetInterval(1);
        leave(b);
        QTRY_COMPARE(b.Factor(), 0.0);
        QVERIFY(!b.Fading());
    }

    void clickOnlyOnAReleaseInside() {
        FadeFixture f;
        tLxGifButton& b = *f.button;
        const QPoint inside(5, 5);
        const QPoint outside(30, 30);

        // The first pair is a plain press and release inside, which counts as one click.
        sendMouse(b, QEvent::MouseButtonPress, inside, Qt::LeftButton);
        QCOMPARE(at(b.grab().toImage(), 4, 4), QColor(Qt::red)); // the down picture while held
        sendMouse(b, QEvent::MouseButtonRelease, inside, Qt::NoButton);
        QCOMPARE(f.clicks, 1);

        sendMouse(b, QEvent::MouseButtonPress, inside, Qt::LeftButton);
        sendMouse(b, QEvent::MouseMove, outside, Qt::LeftButton);
        // Moving outside while the button is held clears Inside and drops the down picture, and
        // the release outside then counts no click.
        QVERIFY(!b.Inside());
        QVERIFY(at(b.grab().toImage(), 4, 4) != QColor(Qt::red));
        sendMouse(b, QEvent::MouseButtonRelease, outside, Qt::NoButton);
        QCOMPARE(f.clicks, 1);

        // Off and back on again before letting go still clicks.
        sendMouse(b, QEvent::MouseButtonPress, inside, Qt::LeftButton);
        sendMouse(b, QEvent::MouseMove, outside, Qt::LeftButton);
        sendMouse(b, QEvent::MouseMove, inside, Qt::LeftButton);
        sendMouse(b, QEvent::MouseButtonRelease, inside, Qt::NoButton);
        QCOMPARE(f.clicks, 2);

        // A disabled item's button clicks nothing; the keyboard clicks as on any button.
        f.action.setEnabled(false);
        sendMouse(b, QEvent::MouseButtonPress, inside, Qt::LeftButton);
        sendMouse(b, QEvent::MouseButtonRelease, inside, Qt::NoButton);
        QCOMPARE(f.clicks, 2);
        f.action.setEnabled(true);
        // The keyboard path goes through the standard button handling and triggers the enabled
        // action once.
        QTest::keyClick(&b, Qt::Key_Space);
        QCOMPARE(f.clicks, 3);
    }

    // The quadrant is judged against the screen rectangle's centre, here (500, 400). In the
    // top-left quadrant the hint goes 12 pixels right of and below the cursor; in the others it
    // sits 5 pixels away on the side toward the centre. Arrow codes: 0 is top-right, 1 is
    // top-left, 2 is bottom-right and 3 is bottom-left.
    void hintPlacementPerQuadrant_data() {
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QPoint>("topLeft");
        const QSize s(100, 30);
        QTest::newRow("top-left: 12 right and below") << QPoint(100, 100) << 1 << QPoint(112, 112);
        QTest::newRow("top-right") << QPoint(900, 100) << 0 << QPoint(900 - s.width() - 5, 105);
        QTest::newRow("bottom-left") << QPoint(100, 700) << 3 << QPoint(105, 700 - s.height() - 5);
        QTest::newRow("bottom-right: 5 left and above")
            << QPoint(900, 700) << 2 << QPoint(900 - s.width() - 5, 700 - s.height() - 5);
        // A point exactly on the centre falls in the bottom-right case: 500 − 100 − 5 = 395 and
        // 400 − 30 − 5 = 365.
        QTest::newRow("exact middle counts as bottom-right") << QPoint(500, 400) << 2 << QPoint(395, 365);
    }
    void hintPlacementPerQuadrant() {
        QFETCH(QPoint, cursor);
        QFETCH(int, arrow);
        QFETCH(QPoint, topLeft);
        int position = -1;
        // Placement is static: it returns the rectangle, keeps the hint's size and writes the
        // arrow code through the pointer.
        const QRect r = TFlatHintWindow::Placement(QSize(100, 30), cursor, QRect(0, 0, 1000, 800), &position);
        QCOMPARE(position, arrow);
        QCOMPARE(r.topLeft(), topLeft);
        QCOMPARE(r.size(), QSize(100, 30));
    }

    void hintWindowDrawsItsStripAndArrowNearTheCursor_data() {
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<bool>("stripLeft");
        // The colour strip is on the same side as the cursor, left for the left quadrants and
        // right for the right ones.
        QTest::newRow("top-left") << QPoint(50, 50) << true;
        QTest::newRow("top-right") << QPoint(950, 50) << false;
        QTest::newRow("bottom-left") << QPoint(50, 750) << true;
        QTest::newRow("bottom-right") << QPoint(950, 750) << false;
    }
    void hintWindowDrawsItsStripAndArrowNearTheCursor() {
        QFETCH(QPoint, cursor);
        QFETCH(bool, stripLeft);
        TLxHint hint;
        TFlatHintWindow& window = *hint.HintWindow();
        window.ActivateHint(QStringLiteral("光碟管理"), cursor, QRect(0, 0, 1000, 800));
        const QImage img = window.grab().toImage();
        const int w = img.width();
        const int h = img.height();
        // Opposite corners are black, which shows the one-pixel frame around the whole window.
        QCOMPARE(at(img, 0, 0), QColor(Qt::black));
        QCOMPARE(at(img, w - 1, h - 1), QColor(Qt::black));
        // This is the same colour that WinColor(0x53D2FF) gives in colourRules.
        const QColor strip(0xFF, 0xD2, 0x53);
        QCOMPARE(at(img, stripLeft ? 8 : w - 8, h - 2), strip);
        QCOMPARE(at(img, stripLeft ? w - 2 : 2, h - 2), QColor(Qt::white));
        // The strip ends before x = 15 (or w − 16 on the right), so the text area there shows
        // white.
        QCOMPARE(at(img, stripLeft ? 15 : w - 16, h / 2), QColor(Qt::white));

        // The arrow's anchor and the end of its first stroke (6 pixels along, towards the middle).
        const int arrow = window.ArrowPosition();
        const bool up = arrow == 0 || arrow == 1;
        // The arrow's anchor lies 2 pixels inside the frame on the left or top, and 3 pixels
        // inside on the right or bottom.
        const int ax = stripLeft ? 1 + 2 : w - 1 - 3;
        const int ay = up ? 1 + 2 : h - 1 - 3;
        QCOMPARE(at(img, ax, ay), QColor(Qt::black));
        QCOMPARE(at(img, ax, ay + (up ? 5 : -5)), QColor(Qt::black));
        QCOMPARE(at(img, ax + (stripLeft ? 5 : -5), ay), QColor(Qt::black));
        // Inside the arrow's corner, between its two strokes, the strip shows.
        QCOMPARE(at(img, ax + (stripLeft ? 2 : -2), ay + (up ? 5 : -5)), strip);
    }

    void hintWrapsAtTheWidthLimit() {
        TLxHint hint;
        // hint.Font is the font the hint window measures and draws with, so the sizes below are
        // computed from its metrics.
        const QFont font = hint.Font;
        const QFontMetrics fm(font);
        const QSize oneLine = TFlatHintWindow::HintSize(QStringLiteral("short"), font, 200);
        // One line is the font's height plus 6, and the width is at most the text's advance plus
        // 22 plus 1 pixel of rounding.
        QCOMPARE(oneLine.height(), fm.height() + 6);
        QVERIFY(oneLine.width() <= fm.horizontalAdvance(QStringLiteral("short")) + 22 + 1);

        const QString words = QStringLiteral("member discs rental return sale stock report query");
        // 178 is the limit of 200 minus the 22 used around the text, so these words cannot fit on
        // one line.
        QVERIFY(fm.horizontalAdvance(words) > 178);
        const QSize wrapped = TFlatHintWindow::HintSize(words, font, 200);
        QVERIFY(wrapped.width() <= 200);
        QVERIFY(wrapped.height() >= 2 * fm.height() + 6);

        // A single word longer than the limit cannot be broken: the window grows with it.
        const QString word = QStringLiteral("x").repeated(60);
        QVERIFY(TFlatHintWindow::HintSize(word, font, 200).width() > 200);

        // An ampersand is shown, not taken as a mnemonic marker.
        TFlatHintWindow& window = *hint.HintWindow();
        window.ActivateHint(QStringLiteral("&"), QPoint(10, 10), QRect(0, 0, 1000, 800));
        const QImage img = window.grab().toImage();
        int dark = 0;
        // Only the text area is scanned: 2 pixels in from the frame and from x = 16, past the
        // strip. A few dark pixels show that the ampersand was drawn.
        for (int y = 2; y < img.height() - 2; ++y) {
            for (int x = 16; x < img.width() - 2; ++x) {
                dark += at(img, x, y).lightness() < 128 ? 1 : 0;
            }
        }
        QVERIFY(dark > 3);
    }

    void hintShowsForAControlsToolTip() {
        TLxHint hint;
        QString seen;
        // The handler sees the tooltip text before the hint is shown and allows it; the text shown
        // must equal what it received.
        hint.OnShowHint = [&seen](QString& text, bool& canShow, QWidget*) {
            seen = text;
            canShow = true;
        };
        QWidget w;
        w.setToolTip(QStringLiteral("会员 & 光碟"));
        w.resize(50, 50);
        w.show();
        QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), QPoint(100, 100));
        QApplication::sendEvent(&w, &e);
        QCOMPARE(seen, QStringLiteral("会员 & 光碟"));
        QVERIFY(hint.HintWindow()->isVisible());
        QCOMPARE(hint.HintWindow()->Text(), seen);
        // The tooltip wake-up delay the style reports must equal HintPause.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), HintPause);
        // A leave event on the control hides the hint again.
        QEvent gone(QEvent::Leave);
        QApplication::sendEvent(&w, &gone);
        QVERIFY(!hint.HintWindow()->isVisible());
    }

    void xpMenuDrawsSeparatorsChecksSelectionAndKeepsTag999() {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* bar = new QMenuBar(&form);
        layout->setMenuBar(bar);
        QMenu* menu = bar->addMenu(QStringLiteral("【基本资料】"));
        QAction* first = menu->addAction(QStringLiteral("光碟管理"));
        QAction* separator = menu->addSeparator();
        QAction* ticked = menu->addAction(QStringLiteral("快捷菜单"));
        ticked->setCheckable(true);
        ticked->setChecked(true);
        QAction* standard = menu->addAction(QStringLiteral("关于本软件"));
        // Items and menus tagged TagStandardLook keep the standard style instead of the flat one.
        SetTag(standard, TagStandardLook);
        QMenu* kept = bar->addMenu(QStringLiteral("kept"));
        SetTag(kept, TagStandardLook);

        TLxXPMenu xp(&form);
        xp.SetActive(true);
        // Turning the flat look on a second time must not hook any widget twice, so the hooked
        // count stays the same.
        const size_t hooked = xp.Hooked().size();
        xp.SetActive(true); // a second time changes nothing
        QCOMPARE(xp.Hooked().size(), hooked);
        QCOMPARE(menu->style(), static_cast<QStyle*>(xp.Style()));
        QCOMPARE(bar->style(), static_cast<QStyle*>(xp.Style()));
        QVERIFY(kept->style() != static_cast<QStyle*>(xp.Style()));

        const TXPWorkingColours c = xp.WorkingColours(menu->palette());
        // Separators are drawn 4 pixels high, and the line runs across the middle row.
        QCOMPARE(menu->actionGeometry(separator).height(), 4);
        menu->setActiveAction(first);
        const QImage img = menu->grab().toImage();

        const QRect sep = menu->actionGeometry(separator);
        const int mid = sep.top() + sep.height() / 2;
        // The line starts past the icon column plus a gap; 3 pixels past the column the menu
        // background shows, and inside the column the icon background shows.
        QCOMPARE(at(img, sep.left() + xp.IconWidth + 7, mid), c.Separator);
        QCOMPARE(at(img, sep.right() - 1, mid), c.Separator);
        QCOMPARE(at(img, sep.left() + xp.IconWidth + 3, mid), c.MenuBack);
        QCOMPARE(at(img, sep.left() + 3, mid), c.IconBack);

        // The selection bar: filled, framed one pixel inside at the top.
        const QRect sel = menu->actionGeometry(first);
        QCOMPARE(at(img, sel.left() + 3, sel.top() + 1), c.SelectFrame);
        QCOMPARE(at(img, sel.left() + 3, sel.top() + 3), c.SelectFill);
        QCOMPARE(at(img, sel.right() - 3, sel.center().y()), c.SelectFill);

        // A tick without a picture: a 10 x 10 square in the check frame colour, check background inside.
        const QRect tick = menu->actionGeometry(ticked);
        QRect box(0, 0, 10, 10);
        // The 10 × 10 box is centred in the icon column of the ticked item's row.
        box.moveCenter(QRect(tick.left(), tick.top(), xp.IconWidth, tick.height()).center());
        QCOMPARE(at(img, box.left(), box.top() + 1), c.CheckFrame);
        QCOMPARE(at(img, box.left() + 1, box.top() + 1), c.CheckBack);
        int tickPixels = 0;
        for (int y = box.top() + 1; y < box.bottom(); ++y) {
            for (int x = box.left() + 1; x < box.right(); ++x) {
                tickPixels += at(img, x, y) == QColor(Qt::black) ? 1 : 0;
            }
        }
        // At least six black pixels inside the box show that the tick mark itself was drawn.
        QVERIFY(tickPixels >= 6);
        QCOMPARE(at(img, tick.left() + 2, tick.top() + 2), c.IconBack);

        // Tag 999: the standard look, not the icon column and menu background of its siblings.
        const QRect std999 = menu->actionGeometry(standard);
        // The tagged item has no icon-column background, unlike the ticked item above it.
        QVERIFY(at(img, std999.left() + 2, std999.center().y()) != c.IconBack);
        QCOMPARE(at(img, tick.left() + 2, tick.bottom() - 2), c.IconBack);

        // Turning the flat look off restores each menu's style and clears the hooked list.
        xp.SetActive(false);
        QVERIFY(menu->style() != static_cast<QStyle*>(xp.Style()));
        QVERIFY(xp.Hooked().empty());
    }

    void workingColoursOnALowColourDisplay() {
        QWidget form;
        TLxXPMenu xp(&form);
        const QPalette pal = form.palette();
        // At a depth of 8 bits the selection, check and menu backgrounds all fall back to white.
        xp.DisplayDepth = 8;
        TXPWorkingColours c = xp.WorkingColours(pal);
        QCOMPARE(c.SelectFill, QColor(Qt::white));
        QCOMPARE(c.CheckBack, QColor(Qt::white));
        QCOMPARE(c.MenuBack, QColor(Qt::white));
        // With system colours off, SelectColor is used for the selection fill even at low depth,
        // while the check backgrounds stay white and light grey.
        xp.UseSystemColors = false;
        xp.SelectColor = QColor(0, 0, 128);
        c = xp.WorkingColours(pal);
        QCOMPARE(c.SelectFill, QColor(0, 0, 128));
        QCOMPARE(c.CheckBack, QColor(Qt::white));
        QCOMPARE(c.CheckBackSelected, QColor(192, 192, 192));
        // At 32 bits the same SelectColor is lightened instead: by 68 for the selection fill and
        // by 50 for the selected check background.
        xp.DisplayDepth = 32;
        c = xp.WorkingColours(pal);
        QCOMPARE(c.SelectFill, Lighten(QColor(0, 0, 128), 68));
        QCOMPARE(c.CheckBackSelected, Lighten(QColor(0, 0, 128), 50));
    }
};

// Generates main() with a QApplication, which the widgets and grabs in these tests need.
QTEST_MAIN(WidgetsTest)
#include "WidgetsTest.moc"
