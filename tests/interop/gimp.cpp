// ShowInGimp: one batch run of GIMP over a list of cels, through the Script-Fu
// in export_cels.scm, and what it leaves for each cel.
#include "gimp.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kisscut::interop {

namespace {

// `text` as a Scheme string literal.
std::string SchemeString(const std::string& text) {
  std::string literal = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + "\"";
}

// PATH as the suite has it; everything GIMP reads or keeps between runs
// (settings, caches, plug-in registry, swap) in `home`; messages in English.
std::vector<std::string> GimpEnvironment(const fs::path& home) {
  const char* path = std::getenv("PATH");
  return {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
          "HOME=" + home.string(),
          "XDG_CONFIG_HOME=" + (home / "config").string(),
          "XDG_CACHE_HOME=" + (home / "cache").string(),
          "XDG_DATA_HOME=" + (home / "data").string(),
          "GIMP2_DIRECTORY=" + (home / "gimp").string(),
          "TMPDIR=" + (home / "tmp").string(),
          "LC_ALL=C"};
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs `argv` with `env`, its output to `log` and no input; its exit status.
int Run(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& log) {
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    dup2(in, STDIN_FILENO);
    execve(argvPointers[0], argvPointers.data(), envPointers.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The jobs file export_cels.scm reads: for cel i, its palette, i.png and i.place.
void WriteJobs(const std::vector<CelAndPalette>& cels, const fs::path& work) {
  std::ofstream jobs(work / "jobs.scm");
  jobs << "(\n";
  for (size_t i = 0; i < cels.size(); ++i) {
    const std::string stem = (work / std::to_string(i)).string();
    jobs << " (" << SchemeString(cels[i].cel.string()) << " " << SchemeString(cels[i].palette.string()) << " "
         << SchemeString(stem + ".png") << " " << SchemeString(stem + ".place") << ")\n";
  }
  jobs << ")\n";
}

// What the script left for cel `i`: its place file only once the PNG is written.
GimpView ViewOf(size_t i, const fs::path& work) {
  GimpView view;
  const fs::path place = work / (std::to_string(i) + ".place");
  if (!fs::exists(place)) return view;
  view.loaded = true;
  std::istringstream(Slurp(place)) >> view.xOffset >> view.yOffset;
  test::ReadRgbaPng(work / (std::to_string(i) + ".png"), view.picture, view.error);
  return view;
}

}  // namespace

fs::path FindGimp() {
  const char* path = std::getenv("PATH");
  for (const char* name : {"gimp-console", "gimp"}) {
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
      const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return {};
}

GimpRun ShowInGimp(const fs::path& gimp, const std::vector<CelAndPalette>& cels, const fs::path& work) {
  const fs::path home = work / "home";
  fs::create_directories(home / "tmp");
  WriteJobs(cels, work);
  const std::string batch = "(begin (load " + SchemeString(KISSCUT_GIMP_SCRIPT) + ") (kisscut-export-cels " +
                            SchemeString((work / "jobs.scm").string()) + "))";
  // No interface, messages to the console, no brushes, fonts or other data
  // to load, no shared memory with the plug-ins: a quick start that leaves
  // nothing behind.
  GimpRun run;
  run.status = Run({gimp.string(), "-i", "-c", "-d", "-f", "--no-shm", "-b", batch, "-b", "(gimp-quit 0)"},
                   GimpEnvironment(home), work / "gimp.log");
  run.output = Slurp(work / "gimp.log");
  for (size_t i = 0; i < cels.size(); ++i) run.views.push_back(ViewOf(i, work));
  return run;
}

}  // namespace kisscut::interop
