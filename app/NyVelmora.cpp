#include "app/NyVelmora.h"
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
    for (const C3DBase* child : body->children)
        DEMchoice->addItem(QString::fromStdString(child->name));
}

void NyVelmora::startAutopilot() {
    const QByteArray chosen = planetchoice->currentText().toUtf8();
    qWarning("Now warping to %s", chosen.constData());
    C3DBase* target = engine->system.findBody(chosen.toStdString());
    if (target && !DEMchoice->currentText().isEmpty())
        target = childNamed(target->children, DEMchoice->currentText().toStdString());
    if (!target || !engine->player)
        return;
    engine->currentQuality = 0;
    NySolarSystem::placeBeside(engine->player.get(), target);
    engine->requestActivate();
    if (QWidget* view = glframe->findChild<QWidget*>("nygame"))
        view->setFocus();
}
