// Velmora: a flight engine for a configurable solar system.
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>

int main(int argc, char** argv) {
    auto* app = new QApplication(argc, argv);
    auto* window = new NyVelmora();
    window->setWindowTitle("Velmora");
    mainWindow = window;

    auto* view = new NyGameEngine();
    view->setObjectName("nygame");
    QWidget* container = QWidget::createWindowContainer(view, window->glframe);
    container->setObjectName("nygame");
    container->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(window->glframe);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setObjectName("flayout");
    layout->addWidget(container, 1);

    auto* timer = new QTimer(view);
    timer->setObjectName("movement handler");
    QObject::connect(timer, &QTimer::timeout, view, &NyGameEngine::animate);
    timer->start(10);

    window->show();
    container->setFocus();
    const int status = app->exec();
    delete window;
    delete app;
    return status;
}
