#pragma once
// The main window: the form plus the destination slots that move the player,
// full screen (F11) and the offer to continue the last flight.
#include "app/Velmora.h"

#include <QByteArray>
#include <QRect>

#include <memory>

class QPushButton;
struct LastPosition;

class NyVelmora : public Velmora {
    Q_OBJECT
public:
    explicit NyVelmora(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~NyVelmora() override;

    // Lists the bodies by name and connects the tool row (once, after loading).
    void fillDestinations();

    // Shows "Continue where I left" in the tool row; a click puts the player back
    // there. Only a choice: ignoring it leaves the normal start.
    void offerLastPosition(const LastPosition& last);
    QPushButton* continueButton = nullptr;

    void toggleFullScreen();
    bool inFullScreen() const { return fullScreenOn || isFullScreen(); }
    // What the next start restores (QWidget::saveGeometry): the normal window's
    // place and size, also while the window fills the screen.
    QByteArray normalWindowGeometry() const;

signals:
    // The world is loaded and the first scene frame is next (queued from loading).
    void worldReady();

public slots:
    void startAutopilot();
    void initDEMchoice(const QString& bodyName);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::unique_ptr<LastPosition> offered;
    QRect normalBeforeFullScreen;
    QByteArray normalGeometryBeforeFullScreen;
    bool fullScreenOn = false;
};
