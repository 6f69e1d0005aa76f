#pragma once

// Readies the standard streams before anything else runs:
// - A closed descriptor 0, 1 or 2 is opened on /dev/null. Otherwise the next
//   descriptor opened, such as the window system's connection, would take its
//   number, and the prompt or the failure line would be written into it.
// - A write to a pipe whose reader has gone fails with EPIPE instead of
//   killing the process, so a broken standard output cannot hide the failure
//   line on standard error or change the exit status.
// Ends the process with status 1 when /dev/null cannot be opened.
void readyStandardStreams();
