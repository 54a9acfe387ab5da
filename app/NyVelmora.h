#pragma once
// The main window: the form plus the destination slots that move the player.
#include "app/Velmora.h"

class NyVelmora : public Velmora {
    Q_OBJECT
public:
    explicit NyVelmora(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // Lists the bodies by name and connects the tool row (once, after loading).
    void fillDestinations();

public slots:
    void startAutopilot();
    void initDEMchoice(const QString& bodyName);
};
