#include "app/Startup.h"
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>

ProgramWindow createProgramWindow() {
    ProgramWindow p;
    p.window = new NyVelmora();
    p.window->setWindowTitle("Velmora");
    mainWindow = p.window;

    p.view = new NyGameEngine();
    p.view->setObjectName("nygame");
    QWidget* container = QWidget::createWindowContainer(p.view, p.window->glframe);
    container->setObjectName("nygame");
    container->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(p.window->glframe);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setObjectName("flayout");
    layout->addWidget(container, 1);

    p.timer = new QTimer(p.view);
    p.timer->setObjectName("movement handler");
    QObject::connect(p.timer, &QTimer::timeout, p.view, &NyGameEngine::animate);
    p.timer->start(10);
    return p;
}
