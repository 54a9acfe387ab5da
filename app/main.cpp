// Velmora: a flight engine for a configurable solar system.
#include "app/Startup.h"
#include "app/NyVelmora.h"

#include <QApplication>
#include <QFrame>

int main(int argc, char** argv) {
    auto* app = new QApplication(argc, argv);
    const ProgramWindow program = createProgramWindow();
    program.window->show();
    if (QWidget* view = program.window->glframe->findChild<QWidget*>("nygame"))
        view->setFocus();
    const int status = app->exec();
    delete program.window;
    delete app;
    return status;
}
