// The baseline of the start-up benchmark: the least a Qt Widgets program does to show a dialog
// (application object, one dialog with a label, its event loop). Not part of the shop program.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("MinimalDialog"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("minimal dialog"), &dialog));
    dialog.show();
    return app.exec();
}
