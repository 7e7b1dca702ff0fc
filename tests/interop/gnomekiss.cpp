// OpenInGnomeKiss: Xvfb, GnomeKiss and xdotool as a person at a screen, and
// the screen read back from xwd's dump.
#include "gnomekiss.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace kisscut::interop {

namespace {

using namespace std::chrono_literals;

// How long a step may take before the suite gives up on it. Not a measure of
// speed: a step that hangs fails the case instead of the run.
constexpr std::chrono::milliseconds kStepLimit = 30s;

bool InPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Starts `argv` (looked up in PATH) with `env` in a child process, its
// standard streams made by `streams` in the child first.
template <typename Streams>
pid_t Start(std::vector<std::string> argv, std::vector<std::string> env, Streams streams) {
  std::vector<char*> argp, envp;
  for (std::string& a : argv) argp.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argp.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    streams();
    execvpe(argp[0], argp.data(), envp.data());
    _exit(127);
  }
  return child;
}

// A program started in the background, its output to `log`, ended when this
// ends.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log)
      : pid_(Start(argv, env, [&log] {
          const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
          const int in = open("/dev/null", O_RDONLY);
          dup2(out, STDOUT_FILENO);
          dup2(out, STDERR_FILENO);
          dup2(in, STDIN_FILENO);
        })) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

// Runs a program to its end; its standard output.
std::string Output(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "";
  const pid_t child = Start(argv, env, [&pipeEnds] {
    dup2(pipeEnds[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDERR_FILENO);
    close(pipeEnds[0]);
  });
  close(pipeEnds[1]);
  std::string out;
  char buffer[65536];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  waitpid(child, nullptr, 0);
  return out;
}

// Waits until `done` holds; false when it did not within `limit`.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = kStepLimit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// Does `step` and waits a few seconds for `done`, up to five times.
template <typename Step, typename Done>
bool Retrying(Step step, Done done) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    step();
    if (WaitFor(done, 3s)) return true;
  }
  return false;
}

uint32_t Big32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
}

// The channel of `pixel` that `mask` picks, as 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return static_cast<uint8_t>((pixel >> shift) & mask);
}

// An xwd dump of a true-colour screen as RGBA.
bool ReadXwd(const std::string& dump, RgbaPicture& picture) {
  if (dump.size() < 100) return false;
  const uint32_t headerSize = Big32(dump, 0), width = Big32(dump, 16), height = Big32(dump, 20);
  const uint32_t lsbFirst = Big32(dump, 28) == 0, bitsPerPixel = Big32(dump, 44), bytesPerLine = Big32(dump, 48);
  const uint32_t redMask = Big32(dump, 56), greenMask = Big32(dump, 60), blueMask = Big32(dump, 64);
  const uint32_t colours = Big32(dump, 76);
  const size_t bytesPerPixel = bitsPerPixel / 8;
  const size_t data = headerSize + 12 * size_t{colours};
  if ((bytesPerPixel != 3 && bytesPerPixel != 4) || bytesPerLine < width * bytesPerPixel ||
      dump.size() < data + size_t{bytesPerLine} * height) {
    return false;
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.rgba.clear();
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = data + size_t{y} * bytesPerLine + x * bytesPerPixel;
      uint32_t pixel = 0;
      for (size_t b = 0; b < bytesPerPixel; ++b) {
        const auto byte = static_cast<uint8_t>(dump[at + b]);
        pixel |= static_cast<uint32_t>(byte) << (8 * (lsbFirst ? b : bytesPerPixel - 1 - b));
      }
      picture.rgba.insert(picture.rgba.end(),
                          {Channel(pixel, redMask), Channel(pixel, greenMask), Channel(pixel, blueMask), 255});
    }
  }
  return true;
}

}  // namespace

std::string WhyNoViewer() {
  for (const char* program : {"gnomekiss", "Xvfb", "xdotool", "xwd"}) {
    if (!InPath(program)) {
      return std::string(program) + " is not installed (Debian's gnomekiss, xvfb, xdotool and x11-apps give them)";
    }
  }
  return "";
}

ViewerRun OpenInGnomeKiss(const fs::path& configuration, const fs::path& work, const std::vector<int>& sets) {
  ViewerRun run;
  fs::create_directories(work / "home");
  const fs::path log = work / "viewer.log";
  // A display of its own: Xvfb writes the number it took.
  const fs::path displayFile = work / "display";
  const int displayFd = open(displayFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const Child xvfb({"Xvfb", "-displayfd", std::to_string(displayFd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                   {"PATH=/usr/bin:/bin"}, log);
  close(displayFd);
  std::string display;
  if (!WaitFor([&] {
        std::ifstream in(displayFile);
        return static_cast<bool>(std::getline(in, display)) && !display.empty();
      })) {
    run.failure = "Xvfb started no display";
    return run;
  }
  const char* path = std::getenv("PATH");
  const std::vector<std::string> env = {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
                                        "DISPLAY=:" + display,
                                        "HOME=" + (work / "home").string(),
                                        "XDG_CONFIG_HOME=" + (work / "home" / "config").string(),
                                        "XDG_RUNTIME_DIR=" + (work / "home").string(),
                                        "GSETTINGS_BACKEND=memory",
                                        "NO_AT_BRIDGE=1",
                                        "LC_ALL=C.UTF-8"};
  // The window whose title is `title` exactly (xdotool's search ignores
  // case), or "".
  const auto window = [&](const std::string& title) {
    std::istringstream found(Output({"xdotool", "search", "--name", title}, env));
    for (std::string id; std::getline(found, id);) {
      if (Output({"xdotool", "getwindowname", id}, env) == title + "\n") return id;
    }
    return std::string();
  };
  const auto xdotool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    Output(args, env);
  };
  const Child viewer({"gnomekiss"}, env, log);
  std::string main;
  if (!WaitFor([&] { return !(main = window("GnomeKiss")).empty(); })) {
    run.failure = "GnomeKiss showed no window";
    return run;
  }
  // The windows take keys a moment after they show: each step is tried
  // again while what it should bring does not come.
  std::string dialog;
  const bool asked = Retrying(
      [&] {
        xdotool({"windowfocus", "--sync", main});
        xdotool({"key", "ctrl+o"});
      },
      [&] { return !(dialog = window("Open KiSS Set")).empty(); });
  if (!asked) {
    run.failure = "GnomeKiss showed no Open dialog";
    return run;
  }
  const std::string title = configuration.string();
  // File > Open, the path typed into the dialog's location field; a Return
  // may first be taken by the field's completion.
  run.opened = Retrying(
      [&] {
        xdotool({"windowfocus", "--sync", dialog});
        xdotool({"key", "ctrl+l"});
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "20", title});
        std::this_thread::sleep_for(500ms);
        xdotool({"key", "Return"});
        std::this_thread::sleep_for(500ms);
        if (!window("Open KiSS Set").empty()) xdotool({"key", "Return"});
      },
      [&] { return Output({"xdotool", "getwindowname", main}, env) == title + "\n"; });
  // The error list, when there is one, opens with the set.
  std::this_thread::sleep_for(1s);
  run.errors = !window("Error list").empty();
  const auto look = [&](RgbaPicture& screen) {
    if (!ReadXwd(Output({"xwd", "-root", "-silent"}, env), screen)) run.failure = "the screen could not be read";
  };
  look(run.screen);
  // Another set's key changes the screen (its toolbar button at least): the
  // key is pressed again while it does not, and the screen read again until
  // two looks a moment apart agree, once all is drawn.
  run.sets.reserve(sets.size());
  for (const int set : sets) {
    const RgbaPicture& before = run.sets.empty() ? run.screen : run.sets.back();
    RgbaPicture shown;
    Retrying(
        [&] {
          xdotool({"windowfocus", "--sync", main});
          xdotool({"key", std::to_string(set)});
        },
        [&] {
          look(shown);
          return shown.rgba != before.rgba;
        });
    for (int looks = 0; looks < 10; ++looks) {
      std::this_thread::sleep_for(300ms);
      RgbaPicture again;
      look(again);
      if (again.rgba == shown.rgba) break;
      shown = std::move(again);
    }
    run.sets.push_back(std::move(shown));
  }
  std::ifstream in(log);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  run.output += "Its window's title: " + Output({"xdotool", "getwindowname", main}, env);
  return run;
}

}  // namespace kisscut::interop
