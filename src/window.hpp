#pragma once

#include "colored_point.hpp"

// Starts GLUT with the program name and the arguments after argv[0], then
// creates the window "Julia" and asks for 800 × 800 pixels.
void openWindow(int argc, char* argv[]);

// Makes points the picture that every repaint of the current window draws:
// the colour buffer cleared, then each point as its own single-point
// primitive in list order, then a flush. A failure while drawing ends the
// process through reportFailure. points must outlive the event loop.
void installDisplay(PointList& points);

// Hands control to GLUT; returns only if GLUT's event loop does.
void runEventLoop();
