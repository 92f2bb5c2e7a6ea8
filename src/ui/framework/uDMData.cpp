#include "uDMData.h"

#include "data/Error.h"
#include "uFunction.h"

#include <QDir>

#include <future>
#include <string>

namespace shop::ui {

TDMData* DMData = nullptr;

TDMData::TDMData(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DMData"));
}

TDMData::~TDMData() {
    DataModuleDestroy();
    if (DMData == this) {
        DMData = nullptr;
    }
}

QString TDMData::DatabasePath(const QString& programDir) {
    return QDir(programDir).filePath(QStringLiteral("Data/Database.mdb"));
}

bool TDMData::DataModuleCreate(const QString& programDir, const std::function<void()>& meanwhile) {
    m_programDir = programDir;
    m_connection.close();
    const std::string path = DatabasePath(programDir).toStdString();
    try {
        if (meanwhile) {
            // The future's destructor waits for the worker too, should `meanwhile` throw: the
            // worker never outlives this call.
            std::future<void> opening =
                std::async(std::launch::async, [this, &path] { m_connection.open(path); });
            meanwhile();
            opening.get();
        } else {
            m_connection.open(path);
        }
    } catch (const shop::DbError&) {
        // The engine's reason is not for the operator: the one thing to do is set the data up again.
        ShowError(QStringLiteral("连接失败,请重新设置数据连接！"));
        return false;
    }
    return m_connection.isOpen();
}

void TDMData::DataModuleDestroy() {
    m_connection.close();
}

} // namespace shop::ui
