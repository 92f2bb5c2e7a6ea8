#pragma once

#include "MessageRecorder.h"

#include "app/uDMData.h"
#include "data/Schema.h"

#include <QApplication>
#include <QDir>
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
    ~ProgramFolder() {
        DMData = nullptr;
    }
    TDMData& dm() { return *m_dm; }
    shop::Connection& db() { return m_dm->ADOConnection1(); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDMData> m_dm;
};

// Runs `act` on the next modal window of type T once it is up (the caller then opens it).
template <class T>
void WhenModal(std::function<void(T*)> act, int attempts = 200) {
    auto* timer = new QTimer();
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

} // namespace shop::ui::test
