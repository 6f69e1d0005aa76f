// Writes a PNG of the real program's window for one line (scripts/make-picture):
// the program runs on a private X server, and its window is grabbed once it
// shows the picture that the library's point list describes.
//   julia_picture LINE OUTPUT.png

#include <png.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program_run.hpp"
#include "window_picture.hpp"
#include "x_server.hpp"

namespace {

constexpr auto windowTimeout = std::chrono::seconds(60);
constexpr auto pictureTimeout = std::chrono::seconds(120);

// 8-bit RGB, rows from the top.
bool writePng(const WindowImage& image, const std::string& path) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) {
    return false;
  }
  // Made before setjmp: libpng's longjmp on an error must skip no destructor.
  std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t pixel = image.at(x, y);
      row[3 * x] = static_cast<png_byte>(pixel >> 16);
      row[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
      row[3 * x + 2] = static_cast<png_byte>(pixel);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cerr << "usage: julia_picture LINE OUTPUT.png\n";
    return 2;
  }
  const std::string line = argv[1];
  const ExpectedPicture picture = expectedPicture(line);

  PrivateXServer server;
  RunningProgram program(
      {.path = quarneProgramPath(), .standardInput = line + "\n", .environment = server.programEnvironment()});
  const std::optional<WindowState> shown = server.waitForWindow("Julia", windowSide, windowSide, windowTimeout);
  if (!shown) {
    std::cerr << "julia_picture: no window \"Julia\"; the program's standard error:\n" << program.standardError();
    return 1;
  }
  // GLUT's default position leaves the top row and left column off the
  // screen, where nothing can be grabbed.
  server.moveWindow(*shown, 0, 0);
  const std::optional<WindowState> window = server.waitForWindow(
      "Julia", [](const WindowState& seen) { return seen.x == 0 && seen.y == 0; }, windowTimeout);
  if (!window || window->x != 0 || window->y != 0) {
    std::cerr << "julia_picture: the window did not move into view; the program's standard error:\n"
              << program.standardError();
    return 1;
  }
  const WindowImage grabbed = waitForPicture(server, *window, picture, pictureTimeout);
  if (picture.unexplainedDifferences(grabbed) != 0) {
    std::cerr << "julia_picture: the window does not show the expected picture\n";
    return 1;
  }
  if (!writePng(grabbed, argv[2])) {
    std::cerr << "julia_picture: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << "julia_picture: " << argv[2] << ", the window for \"" << line << "\"; "
            << picture.differences(grabbed) << " of " << grabbed.pixels.size()
            << " pixels differ from the exact rule, all next to a point within 0.01 pixel of an edge\n";
  return 0;
}
