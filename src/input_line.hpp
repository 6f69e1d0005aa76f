#pragma once

#include <string>
#include <string_view>

// The first line of the input on a descriptor: every byte up to the first
// line feed, which is not part of the line, nor is a carriage return directly
// before it. Input that ends after at least one byte and before any line feed
// still gives the line.
//
// No byte past the line feed is taken from the input, so whatever reads the
// descriptor next starts just after it: a pipe's or a socket's contents are
// looked at before they are consumed, and a file's offset is set back to just
// after the line feed. A terminal in canonical mode hands over at most one
// line per read; anything else is read a byte at a time.
//
// Throws Failure "<name>: read line: end of file" when the input ends before
// any byte, and "<name>: read line: <reason>" when reading fails.
std::string readFirstLine(int descriptor, std::string_view name);
