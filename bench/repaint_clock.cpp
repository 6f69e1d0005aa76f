// Preloaded into the real quarne by scripts/bench-repaint, so that the program
// itself stays as it is: times every repaint from the start of its glClear to
// the return of its glFlush, and notes the process's peak resident memory at
// that moment. It also sums the time from glBegin to glColor3f, in which the
// program obtains a point's colour, for the first point of every column of
// 1,001: the list computes a whole column when its first colour is asked
// for, and every other request only reads a stored colour, so this sum is the
// computing time of the repaint, and timing only those points keeps the clock
// out of the drawing. One line per repaint goes to the file that
// QUARNE_REPAINT_LOG names:
// "repaint <n> <milliseconds> <peak resident kB> <computing milliseconds>".

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long pointsPerColumn = 1001;

Clock::time_point repaintStart;
int repaintNumber = 0;
long pointNumber = 0;
Clock::time_point columnStart;
Clock::duration computing{};

template <class Function>
Function* nextDefinition(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// VmHWM of /proc/self/status, in kB.
std::string peakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;) {
    std::string value;
    status >> value;
    if (key == "VmHWM:") {
      return value;
    }
  }
  return "unknown";
}

}  // namespace

// The OpenGL signatures, GLbitfield being an unsigned int.
extern "C" void glClear(unsigned int mask) {
  static auto* const clear = nextDefinition<void(unsigned int)>("glClear");
  repaintStart = Clock::now();
  pointNumber = 0;
  computing = {};
  clear(mask);
}

extern "C" void glBegin(unsigned int mode) {
  static auto* const begin = nextDefinition<void(unsigned int)>("glBegin");
  begin(mode);
  if (pointNumber % pointsPerColumn == 0) {
    columnStart = Clock::now();
  }
}

extern "C" void glColor3f(float red, float green, float blue) {
  static auto* const color = nextDefinition<void(float, float, float)>("glColor3f");
  if (pointNumber++ % pointsPerColumn == 0) {
    computing += Clock::now() - columnStart;
  }
  color(red, green, blue);
}

extern "C" void glFlush() {
  static auto* const flush = nextDefinition<void()>("glFlush");
  flush();
  const std::chrono::duration<double, std::milli> elapsed = Clock::now() - repaintStart;
  const std::chrono::duration<double, std::milli> computingTime = computing;
  const char* logPath = std::getenv("QUARNE_REPAINT_LOG");
  std::ofstream log(logPath != nullptr ? logPath : "/dev/stderr", std::ios::app);
  log << "repaint " << ++repaintNumber << ' ' << elapsed.count() << ' ' << peakResidentKilobytes() << ' '
      << computingTime.count() << '\n';
}
