/*
 * Definitions of the two process-wide pointers, null until start-up sets them.
 */
#include "app/Globals.h"

NyVelmora* mainWindow = nullptr;
NyGameEngine* engine = nullptr;
