// The program's entry: the host's arguments handed to the run.
#include "platform/platform.h"
#include "run/run.h"

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) { return kisscut::Main(kisscut::CommandLine(argc, argv)); }
#else
int main(int argc, char** argv) { return kisscut::Main(kisscut::CommandLine(argc, argv)); }
#endif
