#include "app/NyVelmora.h"

NyVelmora::NyVelmora(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : Velmora(parent, name, flags) {}

// The destination list and the warp are filled in once the solar system exists.
void NyVelmora::startAutopilot() {}

void NyVelmora::initDEMchoice(const QString&) {}
