/*
 * Implements the GL and GLUT entry points that the window code links against, appending a text for
 * each call to a file-scope log. record also prints each text to the echo stream when one is set.
 * glutDisplayFunc saves its callback so that a test can trigger repaints through
 * registeredDisplayCallback. Masks and modes are printed as eight hex digits and floats by their
 * raw bits, and glutMainLoop returns at once instead of looping.
 */
#include "gl_recorder.hpp"

#include <GL/glut.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> calls;
std::FILE* echoStream = nullptr;
DisplayCallback displayCallback = nullptr;
// Returned by both glutCreateWindow and glutGetWindow, so the two agree.
constexpr int windowIdentifier = 1;

std::string hex(std::uint32_t bits) {
  // "0x", eight digits and the terminator fill exactly 11 bytes.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bits));
  return text;
}

// Raw bits keep negative zero distinct from zero and show subnormals exactly, where decimal
// printing might not.
std::string bits(float value) { return hex(std::bit_cast<std::uint32_t>(value)); }

void record(std::string call) {
  // Printing happens as each call is made, so in a death test these lines precede the failure line
  // in stderr.
  if (echoStream != nullptr) {
    std::fprintf(echoStream, "%s\n", call.c_str());
  }
  calls.push_back(std::move(call));
}

}  // namespace

const std::vector<std::string>& glCalls() { return calls; }
void clearGlCalls() { calls.clear(); }
void echoGlCallsTo(std::FILE* stream) { echoStream = stream; }
DisplayCallback registeredDisplayCallback() { return displayCallback; }

void glClear(GLbitfield mask) { record("glClear(" + hex(mask) + ")"); }

void glBegin(GLenum mode) { record("glBegin(" + hex(mode) + ")"); }

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
  record("glColor3f(" + bits(red) + ", " + bits(green) + ", " + bits(blue) + ")");
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  record("glVertex3f(" + bits(x) + ", " + bits(y) + ", " + bits(z) + ")");
}

void glEnd() { record("glEnd()"); }

void glFlush() { record("glFlush()"); }

void glutInit(int* argc, char** argv) {
  std::string call = "glutInit(" + std::to_string(*argc);
  // The loop includes index argc, so argv must hold argc + 1 entries; the terminating null prints
  // as NULL.
  for (int i = 0; i <= *argc; ++i) {
    call += ", ";
    call += argv[i] != nullptr ? argv[i] : "NULL";
  }
  record(call + ")");
}

int glutCreateWindow(const char* title) {
  record("glutCreateWindow(" + std::string(title) + ")");
  return windowIdentifier;
}

void glutReshapeWindow(int width, int height) {
  record("glutReshapeWindow(" + std::to_string(width) + ", " + std::to_string(height) + ")");
}

int glutGetWindow() {
  record("glutGetWindow()");
  return windowIdentifier;
}

void glutDisplayFunc(void (*callback)()) {
  record(std::string("glutDisplayFunc(") + (callback != nullptr ? "callback" : "NULL") + ")");
  // Only the latest registration is kept; registering nullptr clears it.
  displayCallback = callback;
}

void glutMainLoop() { record("glutMainLoop()"); }
