#pragma once

#include <QDialog>

class QLabel;

namespace shop::ui {

// The about box: product, build date, shop name and the maker's links. Esc or a click closes it.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(const QString& corpName, QWidget* parent = nullptr);

    QLabel* LbTitle;
    QLabel* LbBuild;
    QLabel* LbCorpName;
    QLabel* LbWeb;
    QLabel* LbMail;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

inline constexpr const char* MakerWebSite = "https://veldra.example.com/";
inline constexpr const char* MakerSupportSite = "https://veldra.example.com/support/";
inline constexpr const char* MakerMail = "support@veldra.example.com";

} // namespace shop::ui
