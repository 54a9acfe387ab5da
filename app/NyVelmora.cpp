#include "app/NyVelmora.h"
#include "app/Attitude.h"
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "app/UserSettings.h"
#include "support/CalendarDate.h"
#include "support/DebugLog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

NyVelmora::NyVelmora(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : Velmora(parent, name, flags)
{
    continueButton = new QPushButton(tr("Continue where I left"), this);
    continueButton->setObjectName("continue_button");
    continueButton->hide();
    toolRow->insertWidget(toolRow->indexOf(fly_button) + 1, continueButton);
    connect(continueButton, &QPushButton::clicked, this, [this] {
        const bool moved = offered && engine && engine->worldLoaded && restoreLastPosition(*offered, *engine);
        // The view asks for the keyboard once the click and the hiding are
        // through: asked at once, the main window kept it.
        continueButton->hide();
        if (moved)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (QWidget* view = glframe->findChild<QWidget*>("nygame"))
                        view->setFocus();
                    if (engine)
                        engine->requestActivate();
                },
                Qt::QueuedConnection);
    });
}

NyVelmora::~NyVelmora() = default;

void NyVelmora::offerLastPosition(const LastPosition& last)
{
    offered = std::make_unique<LastPosition>(last);
    const std::string date = formatDate(fromJulian(last.julianDate));
    continueButton->setToolTip(
        tr("Back to %1, %2").arg(last.body.isEmpty() ? tr("open space") : last.body, QString::fromStdString(date)));
    continueButton->show();
}

void NyVelmora::toggleFullScreen()
{
    // The window manager does the work where there is one; without one (a bare X
    // server, a kiosk) the full-screen state alone changes nothing, so the window
    // also takes and gives back the screen's area itself. Qt then also reads the
    // state back as normal: our own flag says which way F11 goes.
    fullScreenOn = !fullScreenOn;
    if (!fullScreenOn) {
        showNormal();
        if (normalBeforeFullScreen.isValid())
            setGeometry(normalBeforeFullScreen);
    } else {
        normalBeforeFullScreen = geometry();
        normalGeometryBeforeFullScreen = saveGeometry();
        showFullScreen();
        if (const QScreen* s = screen())
            setGeometry(s->geometry());
    }
    // The keys stay with the view, so the next F11 comes back: the view is a
    // window of its own inside the frame and loses the keyboard when the frame
    // is moved without a window manager.
    if (engine && engine->isVisible())
        engine->requestActivate();
}

QByteArray NyVelmora::normalWindowGeometry() const
{
    // Without a window manager the full-screen window is a normal window the
    // size of the screen, and Qt would save that as the one to return to.
    return fullScreenOn && !normalGeometryBeforeFullScreen.isEmpty() ? normalGeometryBeforeFullScreen : saveGeometry();
}

void NyVelmora::keyPressEvent(QKeyEvent* e)
{
    // The view handles F11 itself; this is for when the tool row has the keyboard.
    if (e->key() == Qt::Key_F11) {
        toggleFullScreen();
        return;
    }
    // The 3-D view is a window of its own inside this one. Until it is
    // clicked, the window system may give the keyboard to this window
    // instead, and the view's container (which holds the focus from the
    // start) lets its keys through to here: they are the view's keys.
    const QWidget* focused = focusWidget();
    if (engine && (!focused || focused->objectName() == QLatin1String("nygame"))) {
        QCoreApplication::sendEvent(engine, e);
        return;
    }
    Velmora::keyPressEvent(e);
}

namespace {

C3DBase* childNamed(const std::vector<C3DBase*>& list, const std::string& name)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const C3DBase* c) { return c->name == name; });
    return it == list.end() ? nullptr : *it;
}

} // namespace

void NyVelmora::fillDestinations()
{
    std::vector<C3DBase*>& bodies = engine->system.children;
    std::sort(bodies.begin(), bodies.end(), NySolarSystem::lessByName);
    for (const C3DBase* body : bodies)
        planetchoice->addItem(QString::fromStdString(body->name));
    connect(fly_button, &QPushButton::clicked, this, &NyVelmora::startAutopilot);
    connect(planetchoice, &QComboBox::textHighlighted, this, &NyVelmora::initDEMchoice);
    // Loading is still on the stack: what waits for the world runs after it.
    QMetaObject::invokeMethod(this, &NyVelmora::worldReady, Qt::QueuedConnection);
}

void NyVelmora::initDEMchoice(const QString& bodyName)
{
    DEMchoice->clear();
    C3DBase* body = engine->system.findBody(bodyName.toStdString());
    if (!body || body->children.empty())
        return;
    std::sort(body->children.begin(), body->children.end(), NySolarSystem::lessByName);
    // The body itself comes first: once a body is highlighted, its areas must
    // not be the only choice.
    DEMchoice->addItem(QString::fromStdString(body->name));
    for (const C3DBase* child : body->children)
        DEMchoice->addItem(QString::fromStdString(child->name), QString::fromStdString(child->name));
}

void NyVelmora::startAutopilot()
{
    const QByteArray chosen = planetchoice->currentText().toUtf8();
    qCDebug(velmoraTrace, "Now warping to %s", chosen.constData());
    C3DBase* target = engine->system.findBody(chosen.toStdString());
    // An area entry carries its name as data; the body's own entry carries none.
    const QString area = DEMchoice->currentData().toString();
    if (target && !area.isEmpty())
        target = childNamed(target->children, area.toStdString());
    if (!target || !engine->player)
        return;
    engine->currentQuality = 0;
    NySolarSystem::placeBeside(engine->player.get(), target);
    // Arrive with a level horizon, facing the destination and a little down,
    // instead of keeping a heading that made sense only where the jet was.
    C3DBase* ground = groundBodyOf(*target);
    const CDoubleQuaternion body = ground->orientationIn(nullptr);
    setWorldOrientation(*engine->player,
                        arrivalRotation(engine->player->worldPosition(), target->worldPosition(),
                                        ground->worldPosition(), body.axisY(), arrivalPitchDown));
    engine->requestActivate();
    if (QWidget* view = glframe->findChild<QWidget*>("nygame"))
        view->setFocus();
}
