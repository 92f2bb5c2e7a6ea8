#pragma once

#include <QMainWindow>

class QMdiArea;
class QLabel;

namespace shop::ui {

// The main frame: holds the child windows of every function.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);

    QMdiArea* MDIArea() const { return m_mdiArea; }

private:
    QMdiArea* m_mdiArea;
    QLabel* m_welcome;
};

extern TFrmMain* FrmMain;

} // namespace shop::ui
