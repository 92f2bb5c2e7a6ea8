/*
 * Gives a form's menus and chosen controls a flat look by installing one shared proxy style on
 * them. When active, TLxXPMenu walks every descendant of the form and picks the widgets whose kind
 * is in the XPControls mask and that no tag or enclosing MDI area excludes. For each one it
 * records the widget's own style and hover flag, so it can restore them when deactivated or
 * destroyed. TLxXPStyle draws menu items, menu bar items, frames, buttons, check and radio
 * indicators, edits, group boxes and combo boxes. It reads its owner's colour fields and the
 * palette-derived WorkingColours at every paint, so a change shows on the next repaint; anything
 * it does not handle goes to the base style.
 */
#include "uLxXPMenu.h"

#include "uLxHint.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace shop::ui {

namespace {

// Creates a fresh style of the application's kind so the proxy can own its base; if that name
// cannot be created, Fusion is used.
QStyle* standardStyle() {
    QStyle* s = QStyleFactory::create(QApplication::style()->name());
    return s ? s : QStyleFactory::create(QStringLiteral("Fusion"));
}

// A picture lightened by `percent` % towards white, its see-through pixels kept.
QImage lightened(const QImage& picture, int percent) {
    // Alpha is copied back from the source pixel, so only the colour is lightened and see-through
    // parts stay see-through.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = Lighten(QColor::fromRgb(row[x]), percent);
            row[x] = qRgba(c.red(), c.green(), c.blue(), qAlpha(row[x]));
        }
    }
    return out;
}

// The picture's shape (pixels that differ from its bottom-left pixel) in one colour.
QImage shadowOf(const QImage& picture, const QColor& colour) {
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    if (src.isNull()) {
        return out;
    }
    // The bottom-left pixel is the background key, the same rule DrawTransparentBitmap uses by
    // default.
    const QRgb key = src.pixel(0, src.height() - 1);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const QRgb px = src.pixel(x, y);
            // Pixels of the key colour and fully transparent pixels stay transparent; every other
            // pixel takes the single colour.
            if (px != key && qAlpha(px) > 0) {
                out.setPixel(x, y, colour.rgb());
            }
        }
    }
    return out;
}

void frameRect(QPainter* p, const QRect& r, const QColor& colour) {
    p->save();
    p->setPen(colour);
    p->setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's size across
    // and down, so shrinking the rectangle keeps the outline inside r.
    p->drawRect(r.adjusted(0, 0, -1, -1));
    p->restore();
}

// A tick of black (or given) lines in a square.
void drawTick(QPainter* p, const QRect& box, const QColor& colour) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(colour);
    // Example for a 10 x 10 box at (0, 0): x is 2 and y is 4, so the lines run (2,4)-(4,6) and
    // (4,6)-(8,2), repeated one and two pixels lower to make a tick three pixels thick.
    const int x = box.left() + box.width() / 2 - 3;
    const int y = box.top() + box.height() / 2 - 1;
    for (int i = 0; i < 3; ++i) {
        p->drawLine(x, y + i, x + 2, y + 2 + i);
        p->drawLine(x + 2, y + 2 + i, x + 6, y - 2 + i);
    }
    p->restore();
}

} // namespace

// ---------------------------------------------------------------- the component

TLxXPMenu::TLxXPMenu(QWidget* form) : QObject(form), m_form(form), m_style(new TLxXPStyle(*this)) {
    // Parenting the style to the component ties the style's lifetime to the component, not to the
    // widgets that use it.
    m_style->setParent(this);
    const QPalette pal = QApplication::palette();
    // These defaults come from the application palette and are used only when UseSystemColors is
    // off.
    Color = IconBackColor = MenuBarColor = SeparatorColor = pal.color(QPalette::Button);
    SelectColor = SelectBorderColor = CheckedColor = pal.color(QPalette::Highlight);
    SelectFontColor = pal.color(QPalette::WindowText);
    DisabledColor = pal.color(QPalette::Disabled, QPalette::WindowText);
}

TLxXPMenu::~TLxXPMenu() {
    // The form may be half torn down already: give back only what still lives, walk nothing.
    unhook();
}

void TLxXPMenu::SetActive(bool active) {
    // Setting the same state twice does nothing, so the form is never walked twice into duplicate
    // hooks.
    if (active == m_active) {
        return;
    }
    m_active = active;
    walk(active);
}

void TLxXPMenu::SetXPControls(std::uint32_t controls) {
    // Unhooking before the mask changes gives widgets that no longer qualify their old style back;
    // hooking again picks up the new set.
    if (m_active) {
        walk(false);
    }
    m_controls = controls;
    if (m_active) {
        walk(true);
    }
}

std::vector<QWidget*> TLxXPMenu::Hooked() const {
    std::vector<QWidget*> out;
    for (const Hook& h : m_hooks) {
        // Entries with a null widget are left out.
        if (h.widget) {
            out.push_back(h.widget);
        }
    }
    return out;
}

bool TLxXPMenu::takesOver(QWidget* w) const {
    // The form's own controls only: child windows in the frame's work area keep the standard look.
    for (QWidget* up = w->parentWidget(); up && up != m_form; up = up->parentWidget()) {
        if (qobject_cast<QMdiArea*>(up)) {
            return false;
        }
        // A menu bar or menu set to keep the standard look keeps it for all of its menus.
        if ((qobject_cast<QMenuBar*>(up) || qobject_cast<QMenu*>(up)) && Tag(up) == TagStandardLook) {
            return false;
        }
    }
    // A tag on the widget itself or on its direct parent also keeps the standard look.
    if (Tag(w) == TagStandardLook || Tag(w->parentWidget()) == TagStandardLook) {
        return false;
    }
    // Popup menus are windows but are still taken over; any other top-level window is not.
    if (w->isWindow() && !qobject_cast<QMenu*>(w)) {
        return false;
    }
    // The first matching class wins, so the order matters: a QTextEdit is also a QFrame but counts
    // as xcMemo, and only frames with a visible shape reach xcPanel.
    auto kind = [&]() -> std::uint32_t {
        if (qobject_cast<QMenuBar*>(w)) {
            return xcMainMenu;
        }
        if (qobject_cast<QMenu*>(w)) {
            return xcPopupMenu;
        }
        if (qobject_cast<QToolBar*>(w)) {
            return xcToolbar;
        }
        if (qobject_cast<QComboBox*>(w)) {
            return xcCombo;
        }
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            return xcEdit;
        }
        if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
            return xcMemo;
        }
        if (qobject_cast<QCheckBox*>(w)) {
            return xcCheckBox;
        }
        if (qobject_cast<QRadioButton*>(w)) {
            return xcRadioButton;
        }
        if (qobject_cast<QPushButton*>(w)) {
            return xcButton;
        }
        if (qobject_cast<QToolButton*>(w)) {
            return xcSpeedButton;
        }
        if (qobject_cast<QGroupBox*>(w)) {
            return xcGroupBox;
        }
        if (auto* f = qobject_cast<QFrame*>(w); f && f->frameShape() != QFrame::NoFrame) {
            return xcPanel;
        }
        return 0;
    }();
    // Unknown kinds give 0 and so never match the mask.
    return (kind & m_controls) != 0;
}

void TLxXPMenu::unhook() {
    for (Hook& h : m_hooks) {
        // Only widgets still using this style are restored, so a style set by other code after
        // hooking is left alone.
        if (h.widget && h.widget->style() == m_style) {
            h.widget->setStyle(h.previous);
            h.widget->setAttribute(Qt::WA_Hover, h.hadHover);
        }
    }
    // The list is cleared even of entries skipped above, so no hook carries over into the next
    // activation.
    m_hooks.clear();
}

void TLxXPMenu::walk(bool hook) {
    if (!hook) {
        unhook();
    } else if (m_form) {
        for (QWidget* w : m_form->findChildren<QWidget*>()) {
            if (!takesOver(w)) {
                continue;
            }
            // The previous style is recorded only if the widget had set its own; otherwise null is
            // stored.
            const bool ownStyle = w->testAttribute(Qt::WA_SetStyle);
            m_hooks.push_back({w, ownStyle ? w->style() : nullptr, w->testAttribute(Qt::WA_Hover)});
            // Borders that react to the mouse need hover events.
            w->setAttribute(Qt::WA_Hover, true);
            w->setStyle(m_style);
        }
    }
    if (m_form) {
        // The menu bar is repainted here so its empty area and items switch colours at once.
        if (auto* bar = m_form->findChild<QMenuBar*>()) {
            bar->update();
        }
    }
}

bool TLxXPMenu::HighColour() const {
    int depth = DisplayDepth;
    if (depth == 0) {
        const QScreen* screen = m_form ? m_form->screen() : QGuiApplication::primaryScreen();
        // DisplayDepth overrides the screen's depth; with no form and no screen, 32 bits is
        // assumed. Example: 16 bits counts as high colour, 8 bits does not.
        depth = screen ? screen->depth() : 32;
    }
    return depth > 15;
}

TXPWorkingColours TLxXPMenu::WorkingColours(const QPalette& pal) const {
    const bool high = HighColour();
    const QColor face = pal.color(QPalette::Button);
    const QColor highlight = pal.color(QPalette::Highlight);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor white(255, 255, 255);
    TXPWorkingColours c;
    c.Font = pal.color(QPalette::WindowText);
    // System mode derives every menu colour from the palette: lighter tints in high colour, and
    // plain palette colours or white otherwise. For example, the selection fill is Highlight
    // lightened by 68 in high colour and white below it.
    if (UseSystemColors) {
        c.MenuBack = high ? Lighten(face, 86) : white;
        c.IconBack = high ? Lighten(face, 16) : face;
        c.SelectFill = high ? Lighten(highlight, 68) : white;
        c.SelectFrame = highlight;
        c.SelectFont = c.Font;
        c.CheckBack = high ? Lighten(highlight, 80) : white;
        c.CheckBackSelected = high ? Lighten(highlight, 50) : white;
        c.MenuBar = face;
        c.Disabled = high ? Lighten(shadow, 10) : shadow;
        c.CheckFrame = highlight;
        c.Separator = high ? Lighten(shadow, 25) : shadow;
    } else {
        c.MenuBack = Color;
        c.IconBack = IconBackColor;
        c.SelectFill = high ? Lighten(SelectColor, 68) : SelectColor;
        c.SelectFrame = SelectBorderColor;
        c.SelectFont = SelectFontColor;
        c.CheckBack = high ? Lighten(SelectColor, 80) : white;
        c.CheckBackSelected = high ? Lighten(SelectColor, 50) : WinColor(12632256);
        c.MenuBar = MenuBarColor;
        c.Disabled = DisabledColor;
        c.CheckFrame = CheckedColor;
        c.Separator = SeparatorColor;
    }
    // In both modes the frame and shadow colours come from the palette's Button colour.
    c.FlatFrame = high ? Darken(face, 90) : shadow;
    c.FlatShadow = high ? Darken(face, 76) : shadow;
    return c;
}

// ---------------------------------------------------------------- the style

TLxXPStyle::TLxXPStyle(TLxXPMenu& owner) : QProxyStyle(standardStyle()), m_owner(owner) {}

QAction* TLxXPStyle::itemOf(const QStyleOption* option, const QWidget* widget) {
    if (auto* menu = qobject_cast<const QMenu*>(widget)) {
        // While painting, the option's rectangle lies on the item, so its centre finds the action.
        if (option->rect.isValid()) {
            return menu->actionAt(option->rect.center());
        }
        // Measuring: the item is known by its caption only.
        if (auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // The caption is the text before the tab that separates the shortcut; when captions
            // are duplicated, the first matching action wins.
            const QString caption = mi->text.section(QLatin1Char('\t'), 0, 0);
            for (QAction* a : menu->actions()) {
                if (a->text() == caption) {
                    return a;
                }
            }
        }
    }
    if (auto* bar = qobject_cast<const QMenuBar*>(widget)) {
        // A menu bar item is identified only while painting; while measuring, null is returned.
        return option->rect.isValid() ? bar->actionAt(option->rect.center()) : nullptr;
    }
    return nullptr;
}

bool TLxXPStyle::trueXP(const QWidget* widget) const {
    // TagPlainColours takes a single widget out of the button colours while ControlUseTrueXPStyle
    // is on.
    return m_owner.ControlUseTrueXPStyle && Tag(widget) != TagPlainColours;
}

void TLxXPStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                             const QWidget* widget) const {
    switch (element) {
    case CE_MenuItem:
        // Items tagged TagStandardLook are painted by the base style directly, so none of the
        // overrides here apply to them.
        if (Tag(itemOf(option, widget)) == TagStandardLook) {
            baseStyle()->drawControl(element, option, p, widget);
        } else {
            drawMenuItem(option, p, widget);
        }
        return;
    case CE_MenuBarItem:
        if (Tag(itemOf(option, widget)) == TagStandardLook) {
            baseStyle()->drawControl(element, option, p, widget);
        } else {
            drawMenuBarItem(option, p, widget);
        }
        return;
    case CE_MenuBarEmptyArea:
        p->fillRect(option->rect, m_owner.WorkingColours(option->palette).MenuBar);
        return;
    case CE_ShapedFrame:
        // Only box frames are drawn flat; horizontal and vertical lines keep the base style's
        // look.
        if (auto* f = qstyleoption_cast<const QStyleOptionFrame*>(option);
            f && f->frameShape != QFrame::NoFrame && f->frameShape != QFrame::HLine &&
            f->frameShape != QFrame::VLine) {
            drawFlatFrame(option, p, (option->state & State_Sunken) != 0);
            return;
        }
        break;
    case CE_PushButtonLabel:
        if (!(option->state & State_Enabled)) {
            if (auto* b = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                // The label is drawn as enabled, with the disabled colour as its text colour, so
                // it comes out as plain text in that colour.
                QStyleOptionButton grey = *b;
                grey.palette.setColor(QPalette::ButtonText, m_owner.WorkingColours(option->palette).Disabled);
                grey.state |= State_Enabled; // the colour says it, not the base style's etching
                QProxyStyle::drawControl(element, &grey, p, widget);
                return;
            }
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, p, widget);
}

void TLxXPStyle::drawMenuItem(const QStyleOption* option, QPainter* p, const QWidget* widget) const {
    auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!mi) {
        return;
    }
    const TXPWorkingColours c = m_owner.WorkingColours(option->palette);
    const QRect r = option->rect;
    const int iconWidth = m_owner.IconWidth;
    const bool rtl = option->direction == Qt::RightToLeft;
    // In right-to-left layouts the icon column sits at the right edge.
    const QRect iconCol = rtl ? QRect(r.right() - iconWidth + 1, r.top(), iconWidth, r.height())
                              : QRect(r.left(), r.top(), iconWidth, r.height());
    const bool enabled = option->state & State_Enabled;
    // With DrawSelect off, no item ever looks selected.
    const bool selected = (option->state & State_Selected) && m_owner.DrawSelect;
    const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
    // Icons are taken at 16 x 16, in the mode that matches the item's state.
    const QImage image = mi->icon.isNull() ? QImage() : mi->icon.pixmap(16, 16, mode).toImage();
    const bool hasImage = !image.isNull();
    const bool checked = mi->checkType != QStyleOptionMenuItem::NotCheckable && mi->checked;

    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    // Background, then the icon column.
    if (m_owner.HighColour() && m_owner.Gradient) {
        int percent = 0;
        for (int i = 0; i < r.width(); ++i) {
            p->fillRect(QRect(r.left() + i, r.top(), 1, r.height()),
                        Lighten(c.IconBack, std::min(percent, 96)));
            percent += i < iconWidth + 5 ? 3 : 1;
        }
    } else {
        p->fillRect(r, c.MenuBack);
        p->fillRect(iconCol, c.IconBack);
    }
    if (mi->menuItemType == QStyleOptionMenuItem::Separator) {
        // A separator draws one line across the middle, 7 pixels clear of the icon column, and
        // nothing more.
        const int y = r.top() + r.height() / 2;
        p->setPen(c.Separator);
        if (rtl) {
            p->drawLine(r.left(), y, iconCol.left() - 7, y);
        } else {
            p->drawLine(iconCol.right() + 7, y, r.right(), y);
        }
        p->restore();
        return;
    }
    if (selected && enabled) {
        p->fillRect(r, c.SelectFill);
        // The selection frame stays one pixel inside the top and bottom; with FlatMenu it is also
        // one pixel narrower.
        const QRect frame(r.left(), r.top() + 1, r.width() - (m_owner.FlatMenu ? 1 : 0), r.height() - 2);
        frameRect(p, frame, c.SelectFrame);
    }

    // The check box: the icon column inset when there is a picture, else a 10 x 10 square.
    QRect box = hasImage ? iconCol.adjusted(1, 2, -3, -2) : QRect(0, 0, 10, 10);
    if (!hasImage) {
        box.moveCenter(iconCol.center());
    } else if (image.width() + 4 > box.width()) {
        box.setWidth(image.width() + 4);
    }
    if (checked) {
        const QColor back = selected ? c.CheckBackSelected : c.CheckBack;
        p->setBrush(back);
        // Exclusive items get a rounded frame around a picture, or a circle when there is none;
        // antialiasing is switched on only for that shape.
        if (mi->checkType == QStyleOptionMenuItem::Exclusive) {
            p->setRenderHint(QPainter::Antialiasing, true);
            p->setPen(enabled ? c.SelectFrame : c.Disabled);
            const QRectF shape = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
            if (hasImage) {
                p->drawRoundedRect(shape, 3, 3);
            } else {
                p->drawEllipse(shape);
            }
            p->setRenderHint(QPainter::Antialiasing, false);
        } else if (hasImage) {
            p->setPen(c.SelectFrame);
            p->drawRect(box.adjusted(0, 0, -1, -1));
        } else {
            p->setPen(enabled ? c.CheckFrame : c.Disabled);
            p->drawRect(box.adjusted(0, 0, -1, -1));
            drawTick(p, box, enabled ? QColor(Qt::black) : c.Disabled);
        }
        p->setBrush(Qt::NoBrush);
    }

    // The picture, 3 pixels below the top, centred when narrower than the column.
    if (hasImage) {
        QPoint at(iconCol.left() + std::max(0, (iconWidth - image.width()) / 2), r.top() + 3);
        // A disabled picture goes through GrayPicture. A selected, unchecked one rises a pixel
        // over a darkened copy of its shape. In high colour, an unchecked one is lightened by
        // DimLevel. A checked one is drawn unchanged.
        if (!enabled) {
            p->drawImage(at, GrayPicture(image, m_owner.GrayLevel));
        } else if (selected && !checked) {
            p->drawImage(at + QPoint(1, 1), shadowOf(image, Darken(c.SelectFill, 50)));
            p->drawImage(at - QPoint(1, 1), image);
        } else if (!checked && m_owner.HighColour()) {
            p->drawImage(at, lightened(image, m_owner.DimLevel));
        } else {
            p->drawImage(at, image);
        }
    }

    // The text: a blank, then the caption; the shortcut right-aligned 10 pixels from the edge.
    const QString caption = QLatin1Char(' ') + mi->text.section(QLatin1Char('\t'), 0, 0);
    const QString shortcut = mi->text.section(QLatin1Char('\t'), 1);
    QColor text = c.Font;
    if (!enabled) {
        text = c.Disabled;
    } else if (selected) {
        text = c.SelectFont;
    }
    // The text starts 2 pixels after the icon column; in right-to-left layouts it ends 4 pixels
    // before it.
    const QRect textRect =
        rtl ? QRect(r.left(), r.top(), iconCol.left() - r.left() - 4, r.height())
            : QRect(iconCol.right() + 2, r.top(), r.right() - iconCol.right() - 2, r.height());
    const int align = Qt::AlignVCenter | Qt::TextShowMnemonic | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p->setFont(mi->font);
    // The default item is drawn four times in darker shades, each shifted by a pixel, before the
    // real caption, which makes it look heavier.
    if (mi->menuItemType == QStyleOptionMenuItem::DefaultItem) {
        const QColor back = selected ? c.SelectFill : c.MenuBack;
        const int shades[] = {30, 30, 40, 60};
        const QPoint offsets[] = {{1, 0}, {0, 1}, {1, 1}, {-1, 0}};
        for (int i = 0; i < 4; ++i) {
            p->setPen(Darken(back, shades[i]));
            p->drawText(textRect.translated(offsets[i]), align, caption);
        }
    }
    p->setPen(text);
    p->drawText(textRect, align, caption);
    if (!shortcut.isEmpty()) {
        p->setPen(m_owner.HighColour() ? Darken(text, -40) : text);
        const QRect sc = r.adjusted(10, 0, -10, 0);
        p->drawText(sc, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight),
                    shortcut + QLatin1Char(' '));
    }
    if (mi->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // The submenu arrow is drawn by the base style with the text colour put in its palette, so
        // it matches the caption.
        QStyleOption arrow = *option;
        arrow.rect =
            rtl ? QRect(r.left() + 2, r.top(), 8, r.height()) : QRect(r.right() - 9, r.top(), 8, r.height());
        arrow.palette.setColor(QPalette::ButtonText, text);
        arrow.palette.setColor(QPalette::WindowText, text);
        QProxyStyle::drawPrimitive(rtl ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight, &arrow, p, widget);
    }
    p->restore();
}

void TLxXPStyle::drawMenuBarItem(const QStyleOption* option, QPainter* p, const QWidget* widget) const {
    auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!mi) {
        return;
    }
    const TXPWorkingColours c = m_owner.WorkingColours(option->palette);
    const QRect r = option->rect;
    p->save();
    p->fillRect(r, c.MenuBar);
    const bool selected = (option->state & State_Selected) && (option->state & State_Enabled);
    if (selected && m_owner.DrawSelect) {
        // The highlight and its frame stop 3 pixels short of the right edge, leaving room for the
        // shadow.
        p->fillRect(r.adjusted(0, 0, -3, 0), c.SelectFill);
        frameRect(p, r.adjusted(0, 0, -3, 0), c.SelectFrame);
        // A narrow shadow along the right edge.
        const int shades[] = {40, 25, 10};
        for (int i = 0; i < 3; ++i) {
            p->setPen(Darken(c.MenuBar, shades[i]));
            // The three shadow lines fill the last three columns, each starting one pixel lower
            // than the one before and drawn in a lighter shade.
            p->drawLine(r.right() - 2 + i, r.top() + 2 + i, r.right() - 2 + i, r.bottom());
        }
    }
    p->setPen(option->state & State_Enabled ? c.Font : c.Disabled);
    p->setFont(mi->font);
    // The caption is centred in the same narrowed rectangle, with its mnemonic underline shown.
    p->drawText(r.adjusted(0, 0, -3, 0), Qt::AlignCenter | Qt::TextShowMnemonic, mi->text);
    Q_UNUSED(widget);
    p->restore();
}

void TLxXPStyle::drawFlatFrame(const QStyleOption* option, QPainter* p, bool lowered) const {
    const QColor panel = option->palette.color(QPalette::Window);
    const QColor dark = Darken(panel, 60);
    const QColor light = Lighten(panel, 60);
    const QRect r = option->rect.adjusted(0, 0, -1, -1);
    p->save();
    // A raised frame is light at the top and left and dark at the bottom and right; a lowered
    // frame swaps the two.
    p->setPen(lowered ? dark : light);
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(lowered ? light : dark);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomRight());
    p->restore();
}

void TLxXPStyle::drawButtonFrame(const QStyleOption* option, QPainter* p, const QWidget* widget) const {
    const bool enabled = option->state & State_Enabled;
    const bool down = option->state & (State_Sunken | State_On);
    const int arc = m_owner.BtnRoundArc;
    // The half-pixel inset puts the antialiased one-pixel outline on pixel centres inside the
    // rectangle.
    const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(enabled ? m_owner.BtnOutLineBorderColor : m_owner.ControlDisabledBorderColor);
    p->setBrush(down ? m_owner.BtnSurfaceDownColor : m_owner.BtnSurfaceNormalColor);
    p->drawRoundedRect(r, arc, arc);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(down ? m_owner.BtnSurfaceDownBottomLineColor : m_owner.BtnSurfaceBottomLineColor);
    const QRect o = option->rect;
    // A line one pixel above the bottom, 2 pixels in from each side, gives the button its bottom
    // edge colour.
    p->drawLine(o.left() + 2, o.bottom() - 1, o.right() - 2, o.bottom() - 1);
    QColor inner;
    // Focus takes priority over hover for the inner ring, and a pressed button shows no ring.
    if (enabled && (option->state & State_HasFocus)) {
        inner = m_owner.BtnInnerBorderFocusColor;
    } else if (enabled && (option->state & State_MouseOver)) {
        inner = m_owner.BtnInnerBorderMoveColor;
    }
    if (inner.isValid() && !down) {
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(QPen(inner, 1.5));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), arc - 1, arc - 1);
    }
    Q_UNUSED(widget);
    p->restore();
}

void TLxXPStyle::drawCheckIndicator(const QStyleOption* option, QPainter* p, const QWidget* widget,
                                    bool radio) const {
    const TXPWorkingColours c = m_owner.WorkingColours(option->palette);
    const bool enabled = option->state & State_Enabled;
    const bool down = option->state & State_Sunken;
    const bool hover = option->state & State_MouseOver;
    const bool on = option->state & State_On;
    const bool greyed = option->state & State_NoChange;
    const QRect box = option->rect.adjusted(0, 0, -1, -1);
    QColor face, outline, mark, inner;
    // With true XP on, the button colours are used; otherwise the menu's working colours, lit when
    // the control is hovered or focused.
    if (trueXP(widget)) {
        face = down ? m_owner.BtnSurfaceDownColor : m_owner.BtnSurfaceNormalColor;
        outline = enabled ? m_owner.BtnOutLineBorderColor : m_owner.ControlDisabledBorderColor;
        inner = hover && enabled ? m_owner.BtnInnerBorderMoveColor : QColor();
        mark = m_owner.RdoChkControlChkColor;
    } else {
        const bool lit = hover || (option->state & State_HasFocus);
        // The face is chosen in this order: partly checked, then pressed, then lit or the base
        // colour.
        if (greyed) {
            face = WinColor(12632256);
        } else if (down) {
            face = c.CheckBackSelected;
        } else {
            face = lit ? c.SelectFill : option->palette.color(QPalette::Base);
        }
        outline = lit ? c.SelectFrame : option->palette.color(QPalette::Dark);
        if (!enabled) {
            mark = c.Disabled;
        } else if (down) {
            mark = option->palette.color(QPalette::Base);
        } else {
            mark = greyed ? WinColor(8421504) : option->palette.color(QPalette::Highlight);
        }
    }
    p->save();
    // Only radio circles are antialiased; check boxes stay on the pixel grid.
    p->setRenderHint(QPainter::Antialiasing, radio);
    p->setPen(outline);
    p->setBrush(face);
    if (radio) {
        p->drawEllipse(QRectF(box).adjusted(0.5, 0.5, 0.5, 0.5));
        if (inner.isValid()) {
            p->setPen(inner);
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(QRectF(box).adjusted(1.5, 1.5, -0.5, -0.5));
        }
        if (on) {
            p->setPen(Qt::NoPen);
            p->setBrush(mark);
            p->drawEllipse(QRectF(box).adjusted(4, 4, -3, -3));
        }
    } else {
        p->drawRect(box);
        if (inner.isValid()) {
            p->setPen(inner);
            p->setBrush(Qt::NoBrush);
            p->drawRect(box.adjusted(1, 1, -1, -1));
        }
        // A partly checked box shows a filled square instead of a tick.
        if (greyed) {
            p->fillRect(box.adjusted(3, 3, -2, -2), mark);
        } else if (on) {
            drawTick(p, box, mark);
        }
    }
    p->restore();
}

void TLxXPStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                               const QWidget* widget) const {
    switch (element) {
    case PE_PanelMenuBar:
        p->fillRect(option->rect, m_owner.WorkingColours(option->palette).MenuBar);
        return;
    case PE_PanelMenu:
        p->fillRect(option->rect, m_owner.WorkingColours(option->palette).MenuBack);
        return;
    case PE_FrameMenu:
        // Menus get a one-pixel flat frame, which matches the panel width of 1 from pixelMetric.
        frameRect(p, option->rect, m_owner.WorkingColours(option->palette).FlatFrame);
        return;
    case PE_PanelButtonCommand:
        if (trueXP(widget)) {
            drawButtonFrame(option, p, widget);
            return;
        }
        break;
    case PE_PanelButtonTool:
        // A flat speed button shows no frame until the mouse is over it or it is down.
        if (!(option->state & (State_MouseOver | State_Sunken | State_On))) {
            return;
        }
        if (trueXP(widget)) {
            drawButtonFrame(option, p, widget);
            return;
        }
        break;
    case PE_FrameFocusRect:
        if (qobject_cast<const QPushButton*>(widget) && trueXP(widget)) {
            return; // the inner line shows the focus
        }
        break;
    case PE_IndicatorCheckBox:
        drawCheckIndicator(option, p, widget, false);
        return;
    case PE_IndicatorRadioButton:
        drawCheckIndicator(option, p, widget, true);
        return;
    case PE_PanelLineEdit:
    case PE_FrameLineEdit: {
        const TXPWorkingColours c = m_owner.WorkingColours(option->palette);
        if (element == PE_PanelLineEdit) {
            // Only the panel is filled; the frame element draws the same outline without a fill.
            p->fillRect(option->rect, trueXP(widget) ? m_owner.BtnSurfaceNormalColor
                                                     : option->palette.color(QPalette::Base));
        }
        const bool lit = option->state & (State_MouseOver | State_HasFocus);
        // An unlit frame takes the parent's Window colour darkened, so the border matches what
        // surrounds the control.
        const QColor parent = widget && widget->parentWidget()
                                  ? widget->parentWidget()->palette().color(QPalette::Window)
                                  : option->palette.color(QPalette::Window);
        frameRect(p, option->rect, lit ? Lighten(c.SelectFrame, 60) : Darken(parent, 60));
        return;
    }
    case PE_FrameGroupBox: {
        const QColor panel = option->palette.color(QPalette::Window);
        const QRect r = option->rect;
        p->save();
        // A dark rectangle with a light one shifted a pixel down and right gives an etched
        // group-box line.
        p->setPen(Darken(panel, 60));
        p->drawRect(r.adjusted(0, 0, -2, -2));
        p->setPen(Lighten(panel, 60));
        p->drawRect(r.adjusted(1, 1, -1, -1));
        p->restore();
        return;
    }
    case PE_PanelToolBar:
        p->fillRect(option->rect, m_owner.WorkingColours(option->palette).MenuBar);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, p, widget);
}

void TLxXPStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* p,
                                    const QWidget* widget) const {
    if (control == CC_ComboBox && trueXP(widget)) {
        auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (cb) {
            const bool enabled = option->state & State_Enabled;
            p->save();
            p->fillRect(option->rect,
                        cb->editable ? m_owner.BtnSurfaceNormalColor : option->palette.color(QPalette::Base));
            frameRect(p, option->rect,
                      enabled ? m_owner.BtnOutLineBorderColor : m_owner.ControlDisabledBorderColor);
            const QRect button =
                subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget).adjusted(0, 1, -1, -1);
            QColor face = m_owner.BtnInnerBorderFocusColor;
            // The button face is chosen in this order: dropped down, then pressed, then hovered,
            // otherwise the focus colour.
            if (option->state & State_On) {
                face = m_owner.ComboDroppedColor;
            } else if (option->state & State_Sunken) {
                face = m_owner.BtnSurfaceDownColor;
            } else if (option->state & State_MouseOver) {
                face = m_owner.ComboboxSurfaceMoveColor;
            }
            p->fillRect(button, face);
            // A "v" 8 pixels wide and 4 high, 2 pixels thick.
            p->setPen(QPen(m_owner.ComboBoxChkColor, 2));
            const QPoint mid = button.center();
            p->drawLine(mid.x() - 4, mid.y() - 2, mid.x(), mid.y() + 2);
            p->drawLine(mid.x(), mid.y() + 2, mid.x() + 4, mid.y() - 2);
            p->restore();
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, p, widget);
}

QRect TLxXPStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sc,
                                 const QWidget* widget) const {
    QRect r = QProxyStyle::subControlRect(control, option, sc, widget);
    if (control == CC_GroupBox && sc == SC_GroupBoxLabel) {
        // The caption sits 9 pixels in from the frame's edge.
        const bool rtl = option->direction == Qt::RightToLeft;
        // Example: a frame spanning x 0 to 199 with a 50-pixel label puts the label at 9..58, or
        // at 141..190 right-to-left.
        r.moveLeft(rtl ? option->rect.right() - 9 - r.width() + 1 : option->rect.left() + 9);
    }
    return r;
}

QSize TLxXPStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
    if (type == CT_MenuItem) {
        auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (mi && Tag(itemOf(option, widget)) != TagStandardLook) {
            if (mi->menuItemType == QStyleOptionMenuItem::Separator) {
                // Separators are 4 pixels high at the width given.
                return QSize(size.width(), 4);
            }
            const QFontMetrics fm(mi->font);
            const QString caption = mi->text.section(QLatin1Char('\t'), 0, 0);
            const bool hasShortcut = mi->text.contains(QLatin1Char('\t'));
            // The menu adds the shortcut column itself; the caption keeps "WWW" of room before it.
            int width = fm.horizontalAdvance(caption + (hasShortcut ? QStringLiteral("WWW") : QString())) + 5;
            // The ampersand that marks a mnemonic is not drawn, so one ampersand's width is taken
            // off.
            if (caption.contains(QLatin1Char('&'))) {
                width -= fm.horizontalAdvance(QLatin1Char('&'));
            }
            const int imageWidth = mi->icon.isNull() ? 0 : mi->maxIconWidth;
            // The icon part is the wider of the column width and the menu's widest icon.
            width += std::max(imageWidth, m_owner.IconWidth);
            if (mi->menuItemType == QStyleOptionMenuItem::SubMenu) {
                width += 16; // room for the arrow
            }
            const int textHeight = fm.height();
            const int imageHeight = mi->icon.isNull() ? 0 : 16;
            // Example: a font 13 pixels high gives 13 + 10 = 23, which beats an icon's 22, so the
            // item is 23 high.
            const int height = std::max(textHeight + int(std::lround(textHeight * 0.75)), imageHeight + 6);
            return QSize(width, height);
        }
    }
    if (type == CT_MenuBarItem) {
        // Menu bar items get 8 pixels more than the base style gives, which also covers the 3
        // pixels drawMenuBarItem keeps for its shadow.
        return QProxyStyle::sizeFromContents(type, option, size, widget) + QSize(8, 0);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int TLxXPStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_MenuPanelWidth:
        // Matches the one-pixel frame that PE_FrameMenu draws.
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuBarItemSpacing:
        // No margins and no spacing, so item backgrounds and the icon gradient reach the frame.
        return 0;
    case PM_MenuBarPanelWidth:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int TLxXPStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay) {
        // Gives widgets that use this style the same tool-tip pause as the hint component's style.
        return HintPause;
    }
    if (hint == SH_Menu_Scrollable) {
        // Returns 0, so menus are not made scrollable.
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace shop::ui
