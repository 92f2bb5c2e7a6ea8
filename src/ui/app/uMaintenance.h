#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace shop::ui {

// What a file dialog of the maintenance functions asks.
struct FileQuestion {
    bool save = false;
    QString title;
    QString folder;
    QString filter;
    QString proposedName; // save dialogs only
};
// Answers a file question with the chosen path, or an empty text when none was chosen. Tests
// replace it; the default shows the real dialog.
using FileAsker = std::function<QString(QWidget* parent, const FileQuestion& question)>;
FileAsker SetFileAsker(FileAsker asker);

// 数据备份, 数据恢复 and 数据修复 of the main window's system menu.
void DataBackup(QWidget* parent);
void DataRestore(QWidget* parent);
void DataRepair(QWidget* parent);

} // namespace shop::ui
