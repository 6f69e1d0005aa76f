#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A recording stand-in for the GL and GLUT functions that the window code
// calls, linked into the window tests in place of the real libraries. Each
// call is logged as one text, floats and bit masks as hexadecimal bit
// patterns, e.g. "glColor3f(0x3F800000, 0x00000000, 0x80000000)".

// Every call since the last clearGlCalls, in order.
const std::vector<std::string>& glCalls();
void clearGlCalls();

// Also writes each call, as one line, to stream as it happens: a death test
// sees the calls before the failure line in the dying process's output.
void echoGlCallsTo(std::FILE* stream);

// The callback last handed to glutDisplayFunc, or nullptr; calling it is one
// repaint.
using DisplayCallback = void (*)();
DisplayCallback registeredDisplayCallback();
