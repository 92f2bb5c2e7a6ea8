#pragma once

#include "MessageRecorder.h"

#include "data/Schema.h"
#include "framework/uDMData.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace shop::ui::test {

// A program folder of its own with a fresh delivered database, and the data module over it.
class ProgramFolder {
public:
    ProgramFolder() {
        QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
        shop::createDatabase(TDMData::DatabasePath(m_dir.path()).toStdString(), SHOP_SQL_DIR);
        m_dm = std::make_unique<TDMData>();
        m_dm->DataModuleCreate(m_dir.path());
        DMData = m_dm.get();
    }
    ~ProgramFolder() { DMData = nullptr; }
    TDMData& dm() { return *m_dm; }
    shop::Connection& db() { return m_dm->ADOConnection1(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDMData> m_dm;
};

// Runs `act` on the next modal window of type T once it is up (the caller then opens it).
// Owns the answers still waiting for their window (never deleted: it outlives every test).
inline QObject& PendingModals() {
    static QObject* const holder = new QObject();
    return *holder;
}

// Drops the answers still waiting, so that one armed for a window that did not come cannot answer
// the next test's window (with references to a finished test's variables).
inline void CancelPendingModals() {
    const QObjectList pending = PendingModals().children(); // a copy: deleting edits the list
    qDeleteAll(pending);
}

template <class T> void WhenModal(std::function<void(T*)> act, int attempts = 200) {
    auto* timer = new QTimer(&PendingModals());
    timer->setInterval(5);
    auto left = std::make_shared<int>(attempts);
    QObject::connect(timer, &QTimer::timeout, [timer, act, left] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (--*left <= 0) {
            timer->stop();
            timer->deleteLater();
            qWarning("no modal window came up");
        }
    });
    timer->start();
}

// Shown and active, so that focus moving between widgets is seen as it is on a desktop.
inline void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// A child window in a work area as the main window opens it: shown, active, the area active.
inline QMdiSubWindow* showInWorkArea(QMdiArea& area, QWidget* w) {
    QMdiSubWindow* sub = area.addSubWindow(w);
    area.resize(1000, 700);
    showActive(area);
    sub->show();
    area.setActiveSubWindow(sub);
    return sub;
}

// A picture of the window for a look by eye, when SHOP_SCREENSHOT_DIR names a folder.
inline void snap(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("SHOP_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
}

// A key as the operator presses it, wherever the focus is inside the window (offscreen windows
// are never really active, so QApplication::focusWidget() would be empty).
inline void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, key, mods);
}
inline void press(QWidget& w, Qt::Key key) {
    press(&w, key);
}

// A bill window's line cell typed as the grid's editor hands it over, and read as shown.
template <class Bill> void setCell(Bill& w, int row, const QString& field, const QVariant& value) {
    const QModelIndex index = w.LineModel->index(row, w.LineColumn(field));
    w.DBGrid1->setCurrentIndex(index);
    QVERIFY(w.LineModel->setData(index, value, Qt::EditRole));
}
template <class Bill> QString cell(Bill& w, int row, const QString& field) {
    return w.LineModel->index(row, w.LineColumn(field)).data().toString();
}

// Types into a bill window's grid as the keyboard does: the first key opens the current cell's
// editor, the rest go to it.
template <class Bill> void typeInGrid(Bill& w, const QString& text) {
    QWidget* editor = w.DBGrid1->indexWidget(w.DBGrid1->currentIndex());
    for (const QChar ch : text) {
        QTest::keyClick(editor ? editor : static_cast<QWidget*>(w.DBGrid1), ch.toLatin1());
        editor = w.DBGrid1->indexWidget(w.DBGrid1->currentIndex());
    }
    QVERIFY(editor);
    QCOMPARE(w.focusWidget(), editor);
}

} // namespace shop::ui::test
