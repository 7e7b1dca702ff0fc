// The program's entry on a command line: the host's arguments handed to the
// conversion, and a key asked for before a console window of its own closes.
#include "platform/platform.h"
#include "run/run.h"

namespace kisscut {
namespace {

int Program(std::vector<Name> args) {
  NativeHost host;
  const Language language = UserLanguage();
  const int status = Main(std::move(args), host, language);
  // Started by dropping a set onto the program's icon, the window would
  // close before anyone could read it.
  if (ConsoleClosesAtExit()) {
    Messages(host, language).PressAKey();
    Flush(Stream::kError);
    WaitForKey();
  }
  Flush(Stream::kError);
  Flush(Stream::kOutput);
  return status;
}

}  // namespace
}  // namespace kisscut

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  kisscut::InitConsole();
  return kisscut::Program(kisscut::CommandLine(argc, argv));
}
#else
int main(int argc, char** argv) {
  kisscut::InitConsole();
  return kisscut::Program(kisscut::CommandLine(argc, argv));
}
#endif
