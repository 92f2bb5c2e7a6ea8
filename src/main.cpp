// The shop program. It reads no command line: everything it needs is beside the executable.

#include "app/uStartup.h"

#include <QApplication>

int main(int argc, char** argv) {
    shop::ui::TApplication app(argc, argv);
    shop::ui::SetupApplication(app);
    return shop::ui::RunProgram(app, QCoreApplication::applicationDirPath());
}
