#include "window.hpp"

#include <GL/glut.h>

#include <string>
#include <vector>

#include "failure.hpp"

namespace {

constexpr const char* windowTitle = "Julia";

struct Extent {
  int width;
  int height;
};
constexpr Extent windowExtent{800, 800};

// GLUT's display callback takes no argument, so the list it draws is held here.
PointList* displayedPoints = nullptr;

void clearScreen() { glClear(GL_COLOR_BUFFER_BIT); }

// One point primitive, closed again even when obtaining the colour throws, so
// that no glBegin is ever left open.
class PointPrimitive {
 public:
  PointPrimitive() { glBegin(GL_POINTS); }
  ~PointPrimitive() { glEnd(); }
  PointPrimitive(const PointPrimitive&) = delete;
  PointPrimitive& operator=(const PointPrimitive&) = delete;
};

// The colour comes first, the first point's included, so a colour left over
// from an earlier repaint never reaches a vertex.
void drawPoint(PointList& points, std::size_t index) {
  const PointPrimitive primitive;
  const Color3 color = points.color(index);
  glColor3f(color.red, color.green, color.blue);
  const Vertex3 vertex = points.vertex(index);
  glVertex3f(vertex.x, vertex.y, vertex.z);
}

void drawPoints(PointList& points) {
  for (std::size_t index = 0; index < points.size(); ++index) {
    drawPoint(points, index);
  }
}

void displayAction(PointList& points) {
  clearScreen();
  drawPoints(points);
  glFlush();
}

// An exception must not unwind through GLUT's C frames: it is reported here,
// and the process ends inside the callback.
void displayCallback() {
  try {
    displayAction(*displayedPoints);
  } catch (...) {
    reportCaughtFailure();
  }
}

}  // namespace

void openWindow(int argc, char* argv[]) {
  // GLUT may keep pointers into its argument vector, so the vector and the
  // program name in it live until the process ends.
  static std::string glutProgramName;
  static std::vector<char*> glutArguments;
  glutProgramName = programName();
  glutArguments.assign({glutProgramName.data()});
  for (int i = 1; i < argc; ++i) {
    glutArguments.push_back(argv[i]);
  }
  glutArguments.push_back(nullptr);
  int glutArgumentCount = static_cast<int>(glutArguments.size()) - 1;
  glutInit(&glutArgumentCount, glutArguments.data());
  glutCreateWindow(windowTitle);
  glutReshapeWindow(windowExtent.width, windowExtent.height);
}

void installDisplay(PointList& points) {
  // glutDisplayFunc registers for GLUT's current window, the one the start-up
  // has just created. Its identifier is read once here; nothing needs it later.
  static_cast<void>(glutGetWindow());
  displayedPoints = &points;
  glutDisplayFunc(displayCallback);
}

void runEventLoop() { glutMainLoop(); }
