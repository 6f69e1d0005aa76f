#include "failure.hpp"
#include "points.hpp"
#include "window.hpp"

int main(int argc, char* argv[]) {
  setProgramName(argv[0]);
  (void)argc;
  reportFailure("not built yet");
}
