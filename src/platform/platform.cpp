// Host layer, the parts every host shares: the names of new files, moving
// and closing files, reading and skipping, outputs written under a temporary
// name and then renamed, the buffered console, and the host the conversion
// runs on.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/platform.h"

#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace kisscut {

// ---------------------------------------------------------------- paths

HostString TemporaryName(const HostString& leaf, long processId, int attempt) {
  const std::string suffix = ".kisscut-" + Decimal(processId) + (attempt == 0 ? "" : "-" + Decimal(attempt)) + ".tmp";
  const HostString tail(suffix.begin(), suffix.end());
  return leaf.size() + tail.size() <= kLongestFileName ? leaf + tail : tail.substr(1);
}

// ---------------------------------------------------------------- files

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) primitive::Close(handle_);
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

File::~File() {
  if (IsOpen()) primitive::Close(handle_);
}

bool File::Close() { return primitive::Close(std::exchange(handle_, kNone)); }

size_t File::Read(void* data, size_t size) {
  auto* out = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const int64_t got = primitive::ReadOnce(handle_, out + done, size - done);
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

uint64_t File::Skip(uint64_t size) {
  if (RegularLength() >= 0) return primitive::SkipRegular(handle_, size);
  uint8_t dropped[64 * 1024];
  uint64_t done = 0;
  while (done < size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - done, sizeof dropped));
    const size_t got = Read(dropped, want);
    done += got;
    if (got < want) break;
  }
  return done;
}

// ---------------------------------------------------------------- outputs

namespace {

// The new file an output's bytes go to, beside the output, under the first
// temporary name that is free. It is removed when it ends, unless it has
// taken the output's name.
class NewFile {
 public:
  NewFile(const Directory& directory, const HostString& leaf, std::optional<uint32_t> like) : directory_(directory) {
    for (int attempt = 0; attempt < kTemporaryNames && !file_.IsOpen(); ++attempt) {
      name_ = TemporaryName(leaf, getpid(), attempt);
      bool taken = false;
      file_ = primitive::CreateNew(directory_, name_, like, taken);
      if (!taken) break;
    }
    created_ = file_.IsOpen();
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    file_ = File();
    if (created_ && !named_) primitive::Remove(directory_, name_);
  }

  bool IsOpen() const { return file_.IsOpen(); }
  bool Write(std::span<const Bytes> pieces) { return primitive::WriteAll(file_, pieces); }
  // Closes the file and gives it the name `leaf`; false (the file is then
  // removed) when closing reports lost data or the rename fails.
  bool TakeName(const HostString& leaf, Existing existing) {
    if (!file_.Close()) return false;
    named_ = primitive::Rename(directory_, name_, leaf, existing);
    return named_;
  }

 private:
  const Directory& directory_;
  HostString name_;
  File file_;
  bool created_ = false;
  bool named_ = false;
};

}  // namespace

OutputResult primitive::WriteByRename(const Directory& directory, const HostString& leaf, std::optional<uint32_t> like,
                                      std::span<const Bytes> pieces, Existing existing) {
  NewFile file(directory, leaf, like);
  if (!file.IsOpen()) return primitive::WhyFailed(OutputResult::kCannotCreate);
  if (!file.Write(pieces) || !file.TakeName(leaf, existing)) return primitive::WhyFailed(OutputResult::kIncomplete);
  return OutputResult::kWritten;
}

Entry EntryOf(FileId directory, const HostString& leaf, Encoding encoding) {
  return {directory, primitive::NameKey(leaf, encoding)};
}

OutputResult AmongRunFiles(const RunFiles& files, const Entry& entry, std::optional<FileId> existing) {
  const auto input = [&](const RunInput& known) { return known.file == existing || known.entry == entry; };
  if (std::any_of(files.inputs.begin(), files.inputs.end(), input)) return OutputResult::kAnInput;
  if (files.outputs.contains(entry)) return OutputResult::kWrittenBefore;
  return OutputResult::kWritten;
}

// ---------------------------------------------------------------- console

namespace {

// One of the two streams: bytes held until there are enough to be worth a
// system call, or until they are asked for. A piece is never split between
// two sends, so neither is a character.
class ConsoleStream {
 public:
  explicit ConsoleStream(Stream stream) : stream_(stream) {}
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;
  ~ConsoleStream() { Flush(); }

  void Append(std::string_view bytes) {
    if (bytes.size() > held_.size() - used_) {
      Flush();
      if (bytes.size() > held_.size()) return primitive::Send(stream_, bytes);
    }
    std::memcpy(held_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  void Flush() {
    if (used_ > 0) primitive::Send(stream_, std::string_view(held_.data(), used_));
    used_ = 0;
  }

 private:
  Stream stream_;
  size_t used_ = 0;
  std::array<char, 64 * 1024> held_;
};

// Both streams. Standard error is declared last, so that it is written out
// first when the process ends.
struct Console {
  ConsoleStream output{Stream::kOutput};
  ConsoleStream error{Stream::kError};
};

ConsoleStream& TheStream(Stream stream) {
  static Console console;
  return stream == Stream::kError ? console.error : console.output;
}

}  // namespace

void WriteText(Stream stream, std::span<const Piece> pieces) {
  ConsoleStream& to = TheStream(stream);
  for (const Piece& piece : pieces) to.Append(primitive::Shown(stream, piece));
}

void Flush(Stream stream) { TheStream(stream).Flush(); }

// ---------------------------------------------------------------- the host

namespace {

// An input file as the conversion reads it.
class FileSource final : public Source {
 public:
  explicit FileSource(File file) : file_(std::move(file)) {}
  size_t Read(void* data, size_t size) override { return file_.Read(data, size); }
  uint64_t Skip(uint64_t size) override { return file_.Skip(size); }
  int64_t RegularLength() const override { return file_.RegularLength(); }

 private:
  File file_;
};

}  // namespace

std::unique_ptr<Source> NativeHost::Opened(Input& input) {
  if (!input.file.IsOpen()) return nullptr;
  files_.inputs.push_back({input.file.Id(), EntryOf(input.directory.Id(), input.leaf, input.encoding)});
  return std::make_unique<FileSource>(std::move(input.file));
}

std::unique_ptr<Source> NativeHost::OpenCelNameFile(const Name& name) {
  Input input = OpenInput(name, start_);
  std::unique_ptr<Source> source = Opened(input);
  // Opened keys the list by its directory, so the directory becomes the
  // set's only after it.
  if (source) set_ = std::move(input.directory);
  return source;
}

std::unique_ptr<Source> NativeHost::OpenSheet(const Name& name, bool inSet, bool& notRegular) {
  Input input = OpenInput(name, inSet ? set_ : start_, InputKind::kRegularFile);
  notRegular = input.notRegular;
  return Opened(input);
}

OutputResult NativeHost::WriteOutput(const Name& name, std::span<const Bytes> file, Existing existing) {
  return kisscut::WriteOutput(name, file, set_, files_, existing);
}

void NativeHost::Say(Stream stream, std::span<const Piece> pieces) { WriteText(stream, pieces); }

void NativeHost::Flush(Stream stream) { kisscut::Flush(stream); }

}  // namespace kisscut
