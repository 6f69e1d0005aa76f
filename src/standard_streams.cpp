#include "standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

void readyStandardStreams() {
  // The lowest free number is the one open() gives, so going up from 0 each
  // /dev/null lands on the descriptor that was closed.
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF &&
        open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) != descriptor) {
      _exit(1);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}
