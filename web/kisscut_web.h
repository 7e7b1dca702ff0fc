// The C functions the page's worker calls in kisscut's WebAssembly module:
// a run over the host in memory, given files, its inputs and its options as
// data, and its report, whose layout is tabled at the top of kisscut_web.cpp.
//
// The worker begins each run afresh, as a run on a command line begins in a
// process of its own: it puts the files it was given into it (each under its
// UTF-8 name), names the run's inputs, converts once and reads the report.
// No name is ever read as an option. Beginning the next run frees all of
// the last; the memory it held serves the next.
#pragma once

#include <cstddef>

// The options of kisscut_convert, one bit each.
#define KISSCUT_FIXED_BOXES 1    // -O-: a flagged frame is cut as its fixed box
#define KISSCUT_CONFIGURATION 2  // --cnf: a starter configuration too

extern "C" {

// Forgets the last run, and begins a new one without files.
void kisscut_begin();
// Room for `size` bytes that the worker writes and the next call reads: a
// file's name for kisscut_file, kisscut_input or kisscut_refuse.
char* kisscut_scratch(size_t size);
// Makes the file named by the scratch's `nameSize` bytes of UTF-8, of `size`
// bytes, at the top directory, and returns where the worker writes them.
char* kisscut_file(size_t nameSize, size_t size);
// Takes the scratch's `size` bytes of UTF-8 as the run's next input: the cel
// name file first, then, for the two-name form, the sheet.
void kisscut_input(size_t size);
// Makes the configuration to continue from, named by the scratch's
// `nameSize` bytes of UTF-8, of `size` bytes, and returns where the worker
// writes them. The run reads it and adds the cels of the sheet it lacks, in
// place of a starter configuration; the report's last part holds what became
// of it. No file of kisscut_file is ever read as one.
char* kisscut_configuration(size_t nameSize, size_t size);
// Takes the scratch's `size` bytes as the path of a file no output of the
// run may be written as: the output is not written, as on a file system
// that cannot hold its name.
void kisscut_refuse(size_t size);
// Converts the inputs with `options` (KISSCUT_FIXED_BOXES,
// KISSCUT_CONFIGURATION), speaking English when `english` is not 0, as
// `kisscut` would with those options and names. Returns the exit status:
// the usage status, saying nothing, without one input or with more than two.
int kisscut_convert(int options, int english);
// Lays out the report of the run (kisscut_web.cpp) and returns its size.
size_t kisscut_report();
// Where the report lies.
const char* kisscut_report_bytes();

// The arrangement: one configuration read, which the page arranges per set
// and in depth, kept apart from the runs (kisscut_begin leaves it), and
// written back with every line it does not change as it was read. Any
// configuration text is read the same way, the starter one a run wrote or
// one kept or given.

// Reads the scratch's `size` bytes as the arrangement's configuration.
// Returns 0, or the reason it cannot be read (`ConfigurationError::Reason`),
// the arrangement then holding nothing; kisscut_arrangement_line names the
// line (from 1).
int kisscut_arrangement_read(size_t size);
size_t kisscut_arrangement_line();
// Lays out what the arrangement holds (kisscut_web.cpp) and returns its
// size, 0 when it holds nothing; kisscut_arrangement_bytes says where it
// lies.
size_t kisscut_arrangement_layout();
// Writes the arrangement's configuration and returns its size, 0 when it
// holds none; kisscut_arrangement_bytes says where it lies.
size_t kisscut_arrangement_write();
const char* kisscut_arrangement_bytes();
// Puts `object` at (x, y) on `set`; 0, and nothing changed, when the set,
// the object or the position is out of range.
int kisscut_arrangement_move(int set, size_t object, int x, int y);
// Gives set `to` the positions set `from` has; an object without one there
// keeps its own.
void kisscut_arrangement_copy(int from, int to);
// Brings `object`'s cels one place forward, or sends them one place back;
// 0 when none of them could move.
int kisscut_arrangement_forward(size_t object);
int kisscut_arrangement_back(size_t object);

}  // extern "C"
