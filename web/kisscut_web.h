// The C functions the page's worker calls in kisscut's WebAssembly module:
// a run over the host in memory, given files and arguments, and its report,
// whose layout is tabled at the top of kisscut_web.cpp.
//
// The worker begins each run afresh, as a run on a command line begins in a
// process of its own: it puts the files it was given into it (each under its
// UTF-8 name), runs the program once with the arguments of a command line
// and reads the report. Beginning the next run frees all of the last; the
// memory it held serves the next.
#pragma once

#include <cstddef>

extern "C" {

// Forgets the last run, and begins a new one without files.
void kisscut_begin();
// Room for `size` bytes that the worker writes and the next call reads: a
// file's name for kisscut_file, the arguments for kisscut_run.
char* kisscut_scratch(size_t size);
// Makes the file named by the scratch's `nameSize` bytes of UTF-8, of `size`
// bytes, at the top directory, and returns where the worker writes them.
char* kisscut_file(size_t nameSize, size_t size);
// Runs kisscut with the scratch's `size` bytes of UTF-8 arguments, each
// ended by a 0 byte, argument 0 first, speaking English when `english` is
// not 0. Returns the exit status.
int kisscut_run(size_t size, int english);
// Lays out the report of the run (kisscut_web.cpp) and returns its size.
size_t kisscut_report();
// Where the report lies.
const char* kisscut_report_bytes();

}  // extern "C"
