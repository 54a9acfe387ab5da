#pragma once
// The designer form of the main window: a tool row (destination list, terrain-area list,
// warp button) above the frame that holds the OpenGL view.
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class Velmora : public QWidget {
    Q_OBJECT
public:
    explicit Velmora(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    ~Velmora() override;

    QVBoxLayout* topLayout = nullptr;
    QHBoxLayout* toolRow = nullptr;
    QLabel* t_autopilot = nullptr;
    QComboBox* planetchoice = nullptr;
    QComboBox* DEMchoice = nullptr;
    QPushButton* fly_button = nullptr;
    QSpacerItem* spacer = nullptr;
    QFrame* glframe = nullptr;

protected:
    virtual void languageChange();
};
