#pragma once

#include "uLxColors.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QProxyStyle>

#include <cstdint>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace shop::ui {

class TLxXPMenu;

// The colours one drawing uses, worked out from the component's settings and the display.
struct TXPWorkingColours {
    QColor MenuBack, IconBack, SelectFill, SelectFrame, SelectFont, CheckBack, CheckBackSelected, MenuBar,
        Disabled, CheckFrame, Separator, FlatFrame, FlatShadow, Font;
};

// The flat look itself. It is set on each menu and control the component takes over, so every
// other window keeps the standard look of the application's style.
class TLxXPStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit TLxXPStyle(TLxXPMenu& owner);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sc,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    void drawMenuItem(const QStyleOption* option, QPainter* p, const QWidget* widget) const;
    void drawMenuBarItem(const QStyleOption* option, QPainter* p, const QWidget* widget) const;
    void drawButtonFrame(const QStyleOption* option, QPainter* p, const QWidget* widget) const;
    void drawCheckIndicator(const QStyleOption* option, QPainter* p, const QWidget* widget, bool radio) const;
    void drawFlatFrame(const QStyleOption* option, QPainter* p, bool lowered) const;
    // The item an option draws or measures; null when it cannot be told.
    static QAction* itemOf(const QStyleOption* option, const QWidget* widget);
    bool trueXP(const QWidget* widget) const;

    TLxXPMenu& m_owner;
};

// The component that gives one form's menus and controls the flat look while it is active.
class TLxXPMenu : public QObject {
    Q_OBJECT
public:
    // The kinds of control that are taken over.
    enum TXPControl : std::uint32_t {
        xcMainMenu = 1u << 0,
        xcPopupMenu = 1u << 1,
        xcToolbar = 1u << 2,
        xcCombo = 1u << 3,
        xcEdit = 1u << 4,
        xcMemo = 1u << 5,
        xcCheckBox = 1u << 6,
        xcRadioButton = 1u << 7,
        xcButton = 1u << 8,
        xcSpeedButton = 1u << 9,
        xcPanel = 1u << 10,
        xcGroupBox = 1u << 11,
    };
    static constexpr std::uint32_t AllControls = (1u << 12) - 1;

    explicit TLxXPMenu(QWidget* form);
    ~TLxXPMenu() override;

    bool Active() const { return m_active; }
    // True walks the form and takes its menus and controls over; false gives them back.
    void SetActive(bool active);
    std::uint32_t XPControls() const { return m_controls; }
    void SetXPControls(std::uint32_t controls);
    // The widgets currently drawn in the flat look.
    std::vector<QWidget*> Hooked() const;

    TXPWorkingColours WorkingColours(const QPalette& palette) const;
    bool HighColour() const;
    TLxXPStyle* Style() const { return m_style; }

    QColor Color, IconBackColor, MenuBarColor, SelectColor, SelectBorderColor, SelectFontColor, DisabledColor,
        SeparatorColor, CheckedColor;
    int IconWidth = 24;
    bool DrawSelect = true;
    bool UseSystemColors = true;
    bool Gradient = false;
    bool FlatMenu = false;
    int DimLevel = 30;
    int GrayLevel = 10;
    bool ControlUseTrueXPStyle = true;
    int BtnRoundArc = 5;
    QColor BtnOutLineBorderColor = WinColor(7552000);
    QColor BtnInnerBorderMoveColor = WinColor(3257087);
    QColor BtnInnerBorderFocusColor = WinColor(15183500);
    QColor BtnSurfaceNormalColor = WinColor(16251903);
    QColor BtnSurfaceDownColor = WinColor(14608359);
    QColor BtnSurfaceBottomLineColor = WinColor(14608359);
    QColor BtnSurfaceDownBottomLineColor = WinColor(15199215);
    QColor RdoChkControlChkColor = WinColor(41472);
    QColor ComboBoxChkColor = WinColor(9201994);
    QColor ComboboxSurfaceMoveColor = WinColor(16771030);
    QColor ControlDisabledBorderColor = WinColor(11913158);
    QColor ComboDroppedColor = WinColor(16229004);
    // Bits per pixel of the display; 0 asks the screen. A display above 15 bits is high-colour.
    int DisplayDepth = 0;

private:
    void walk(bool hook);
    void unhook();
    bool takesOver(QWidget* w) const;

    struct Hook {
        QPointer<QWidget> widget;
        QPointer<QStyle> previous;
        bool hadHover;
    };
    QPointer<QWidget> m_form;
    TLxXPStyle* m_style;
    bool m_active = false;
    std::uint32_t m_controls = AllControls;
    std::vector<Hook> m_hooks;
};

} // namespace shop::ui
