/*
 * Builds the main form in code: a zero-margin vertical layout holds a tool row (label, two combo
 * boxes, button and a stretching spacer) above the frame the view goes into. Texts are set in
 * languageChange, which the constructor calls last, once every widget it touches exists.
 */
#include "app/Velmora.h"
#include "app/VelmoraIcon.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

Velmora::Velmora(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // A null name falls back to "Velmora".
    setObjectName(QString::fromLatin1(name ? name : "Velmora"));
    resize(642, 433);
    QSizePolicy formPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Copies the current height-for-width flag so replacing the policy keeps it.
    formPolicy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(formPolicy);
    setWindowIcon(QPixmap(velmoraIconXpm));

    topLayout = new QVBoxLayout(this);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);

    toolRow = new QHBoxLayout();
    toolRow->setContentsMargins(6, 6, 6, 6);
    toolRow->setSpacing(6);

    t_autopilot = new QLabel(this);
    t_autopilot->setObjectName("t_autopilot");
    toolRow->addWidget(t_autopilot);

    planetchoice = new QComboBox(this);
    planetchoice->setObjectName("planetchoice");
    planetchoice->setEditable(false);
    toolRow->addWidget(planetchoice);

    DEMchoice = new QComboBox(this);
    DEMchoice->setObjectName("DEMchoice");
    DEMchoice->setEditable(false);
    toolRow->addWidget(DEMchoice);

    fly_button = new QPushButton(this);
    fly_button->setObjectName("fly_button");
    toolRow->addWidget(fly_button);

    // The expanding spacer takes the spare width and pushes the controls to the left.
    spacer = new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    toolRow->addItem(spacer);
    topLayout->addLayout(toolRow);

    glframe = new QFrame(this);
    glframe->setObjectName("glframe");
    QSizePolicy framePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    framePolicy.setHeightForWidth(glframe->sizePolicy().hasHeightForWidth());
    glframe->setSizePolicy(framePolicy);
    // The 640 by 400 minimum of the frame, plus the tool row, sets the smallest size the window
    // can take.
    glframe->setMinimumSize(640, 400);
    glframe->setFocusPolicy(Qt::NoFocus);
    glframe->setFrameShape(QFrame::NoFrame);
    glframe->setFrameShadow(QFrame::Plain);
    glframe->setLineWidth(0);
    topLayout->addWidget(glframe);

    // Must follow the widget creation, since it writes into t_autopilot and fly_button.
    languageChange();
}

Velmora::~Velmora() = default;

void Velmora::languageChange()
{
    setWindowTitle(QApplication::translate("Velmora", "Velmora QGL"));
    t_autopilot->setText(QApplication::translate("Velmora", "Autopilot destination"));
    fly_button->setText(QApplication::translate("Velmora", "Warp to destination"));
}
