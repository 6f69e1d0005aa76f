#include "window.hpp"

#include <GL/freeglut.h>

void openWindow(int, char*[]) {}
void installDisplay(PointList&) {}
void runEventLoop() {}
