#include "input_line.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>

#include "failure.hpp"

namespace {

// Bytes looked at in one step: a default pipe's whole capacity.
constexpr std::size_t blockSize = std::size_t{64} << 10;

// How the input can be read without taking bytes past the line feed.
enum class Access {
  seekable,           // read in blocks, then seek back to just after the line feed
  pipe,               // copied aside with tee(2) unconsumed, then consumed exactly
  streamSocket,       // peeked at with MSG_PEEK, then consumed exactly
  canonicalTerminal,  // one read hands over one line at most
  byteByByte,         // nothing better works
};

Access accessOf(int descriptor) {
  if (lseek(descriptor, 0, SEEK_CUR) != -1) {
    return Access::seekable;
  }
  struct stat status {};
  if (fstat(descriptor, &status) == 0) {
    if (S_ISFIFO(status.st_mode)) {
      return Access::pipe;
    }
    int type = 0;
    socklen_t length = sizeof type;
    if (S_ISSOCK(status.st_mode) && getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &length) == 0 &&
        type == SOCK_STREAM) {
      return Access::streamSocket;
    }
  }
  termios terminal{};
  if (tcgetattr(descriptor, &terminal) == 0 && (terminal.c_lflag & ICANON) != 0) {
    return Access::canonicalTerminal;
  }
  return Access::byteByByte;
}

class LineReader {
 public:
  LineReader(int descriptor, std::string_view name) : descriptor_(descriptor), name_(name) {}

  std::string read() {
    switch (accessOf(descriptor_)) {
      case Access::seekable:
        readSeekable();
        break;
      case Access::pipe:
        if (!readPipe()) {
          readInBlocks(1);
        }
        break;
      case Access::streamSocket:
        readLookingFirst([this](std::span<char> block) { return peekSocket(block); });
        break;
      case Access::canonicalTerminal:
        readInBlocks(blockSize);
        break;
      case Access::byteByByte:
        readInBlocks(1);
        break;
    }
    if (!endedByLineFeed_ && line_.empty()) {
      throw Failure(std::string(name_) + ": read line: end of file");
    }
    if (endedByLineFeed_ && line_.ends_with('\r')) {
      line_.pop_back();
    }
    return std::move(line_);
  }

 private:
  [[noreturn]] void failReading(int error) const {
    throw Failure(std::string(name_) + ": read line: " + std::strerror(error));
  }

  // Waits until the descriptor has input, where it does not block itself.
  void awaitInput() const {
    pollfd input{descriptor_, POLLIN, 0};
    while (poll(&input, 1, -1) == -1) {
      if (errno != EINTR) {
        failReading(errno);
      }
    }
  }

  // The byte count of a call such as read(2), retried where it was
  // interrupted or would block; any other error fails the reading.
  template <class Call>
  std::size_t retrying(Call call) const {
    for (;;) {
      const ssize_t count = call();
      if (count >= 0) {
        return static_cast<std::size_t>(count);
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        awaitInput();
      } else if (errno != EINTR) {
        failReading(errno);
      }
    }
  }

  // One read into the buffer; 0 at the end of input.
  std::size_t readSome(std::span<char> buffer) const {
    return retrying([&] { return ::read(descriptor_, buffer.data(), buffer.size()); });
  }

  // Appends the bytes of block up to its first line feed, or all of them;
  // returns how many bytes that took, the line feed counted.
  std::size_t appendUpToLineFeed(std::span<const char> block) {
    const void* lineFeed = std::memchr(block.data(), '\n', block.size());
    const std::size_t length =
        lineFeed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - block.data())
                            : block.size();
    line_.append(block.data(), length);
    endedByLineFeed_ = lineFeed != nullptr;
    return endedByLineFeed_ ? length + 1 : length;
  }

  // Where a read never hands over more than the line: blocks as large as
  // the input gives them, or single bytes.
  void readInBlocks(std::size_t size) {
    std::array<char, blockSize> block;
    while (!endedByLineFeed_) {
      const std::size_t count = readSome(std::span(block).first(size));
      if (count == 0) {
        return;
      }
      appendUpToLineFeed(std::span(block).first(count));
    }
  }

  // A file's bytes past the line feed are given back by moving its offset.
  void readSeekable() {
    std::array<char, blockSize> block;
    while (!endedByLineFeed_) {
      const std::size_t count = readSome(block);
      if (count == 0) {
        return;
      }
      const std::size_t used = appendUpToLineFeed(std::span(block).first(count));
      if (used < count && lseek(descriptor_, -static_cast<off_t>(count - used), SEEK_CUR) == -1) {
        failReading(errno);
      }
    }
  }

  // Looks at the input's next bytes with look, which leaves them in the
  // input, then consumes exactly those of the line and its line feed.
  template <class Look>
  void readLookingFirst(Look look) {
    std::array<char, blockSize> block;
    while (!endedByLineFeed_) {
      const std::size_t count = look(std::span(block));
      if (count == 0) {
        return;
      }
      // Once appended, the bytes looked at are read again over themselves.
      for (std::size_t left = appendUpToLineFeed(std::span(block).first(count)); left > 0;) {
        const std::size_t taken = readSome(std::span(block).first(left));
        if (taken == 0) {
          failReading(EIO);  // the bytes just looked at have gone
        }
        left -= taken;
      }
    }
  }

  std::size_t peekSocket(std::span<char> block) const {
    return retrying([&] { return recv(descriptor_, block.data(), block.size(), MSG_PEEK); });
  }

  // tee(2) copies what the pipe holds into a private pipe without consuming
  // it; the copy is read to find the line feed. False, with nothing read,
  // where the system does not tee this pipe.
  bool readPipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      failReading(errno);
    }
    const PipeEnds aside{ends[0], ends[1]};
    bool teed = true;
    readLookingFirst([&](std::span<char> block) {
      const std::size_t count = retrying([&] {
        const ssize_t copied = tee(descriptor_, aside.write, block.size(), 0);
        if (copied == -1 && errno == EINVAL && line_.empty()) {
          teed = false;  // nothing is read yet: the caller reads otherwise
          return ssize_t{0};
        }
        return copied;
      });
      readCopy(aside.read, block.first(count));
      return count;
    });
    return teed;
  }

  // The two ends of a pipe, closed when it goes.
  struct PipeEnds {
    int read;
    int write;
    ~PipeEnds() {
      close(read);
      close(write);
    }
  };

  // All of the copy that tee has just put into the private pipe.
  void readCopy(int copy, std::span<char> block) const {
    for (std::size_t done = 0; done < block.size();) {
      const ssize_t count = ::read(copy, block.data() + done, block.size() - done);
      if (count <= 0) {
        failReading(count == 0 ? EIO : errno);
      }
      done += static_cast<std::size_t>(count);
    }
  }

  int descriptor_;
  std::string_view name_;
  std::string line_;
  bool endedByLineFeed_ = false;
};

}  // namespace

std::string readFirstLine(int descriptor, std::string_view name) { return LineReader(descriptor, name).read(); }
