#pragma once

#include "data/Connection.h"
#include "data/Session.h"

#include <QObject>
#include <QString>

#include <functional>

namespace shop::ui {

// The data module: the one connection every window works through, and the session globals.
class TDMData : public QObject {
    Q_OBJECT
public:
    explicit TDMData(QObject* parent = nullptr);
    ~TDMData() override;

    // Opens <programDir>/Data/Database.mdb with the shop's key. On failure shows
    // "连接失败,请重新设置数据连接！" and returns false; the caller then ends the program.
    //
    // With `meanwhile`, the engine's opening (the key derivation is most of it) runs on a worker
    // thread while `meanwhile` runs on this one, and the message, if any, comes after it. The
    // connection is touched by the worker only until it is joined here, before this returns; from
    // then on it belongs to this thread. `meanwhile` must not reach the data module.
    bool DataModuleCreate(const QString& programDir, const std::function<void()>& meanwhile = {});
    void DataModuleDestroy();

    static QString DatabasePath(const QString& programDir);

    shop::Connection& ADOConnection1() { return m_connection; }
    shop::Session& session() { return m_session; }
    const QString& programDir() const { return m_programDir; }

private:
    shop::Connection m_connection;
    shop::Session m_session;
    QString m_programDir;
};

// Set at start-up; reachable from every window.
extern TDMData* DMData;

} // namespace shop::ui
