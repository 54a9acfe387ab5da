/*
 * Provides the test program's entry point through VELMORA_GUI_TEST_MAIN, given QApplication as its
 * application type.
 */
#include "common/GLTestMain.h"
#include <QApplication>

VELMORA_GUI_TEST_MAIN(QApplication)
