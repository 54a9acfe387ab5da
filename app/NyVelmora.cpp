#include "app/NyVelmora.h"
#include "app/Attitude.h"
#include "app/Globals.h"
#include "app/NyGameEngine.h"

#include <QComboBox>
#include <QPushButton>
#include <algorithm>

NyVelmora::NyVelmora(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : Velmora(parent, name, flags) {}

namespace {

C3DBase* childNamed(const std::vector<C3DBase*>& list, const std::string& name) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const C3DBase* c) { return c->name == name; });
    return it == list.end() ? nullptr : *it;
}

} // namespace

void NyVelmora::fillDestinations() {
    std::vector<C3DBase*>& bodies = engine->system.children;
    std::sort(bodies.begin(), bodies.end(), NySolarSystem::lessByName);
    for (const C3DBase* body : bodies)
        planetchoice->addItem(QString::fromStdString(body->name));
    connect(fly_button, &QPushButton::clicked, this, &NyVelmora::startAutopilot);
    connect(planetchoice, &QComboBox::textHighlighted, this, &NyVelmora::initDEMchoice);
}

void NyVelmora::initDEMchoice(const QString& bodyName) {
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

void NyVelmora::startAutopilot() {
    const QByteArray chosen = planetchoice->currentText().toUtf8();
    qWarning("Now warping to %s", chosen.constData());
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
    const C3DBase* ground = groundBodyOf(*target);
    const CDoubleQuaternion body = ground->orientationIn(nullptr);
    setWorldOrientation(*engine->player,
                        arrivalRotation(engine->player->worldPosition(), target->worldPosition(),
                                        ground->worldPosition(), body.axisY(), arrivalPitchDown));
    engine->requestActivate();
    if (QWidget* view = glframe->findChild<QWidget*>("nygame"))
        view->setFocus();
}
