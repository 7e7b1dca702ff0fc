// The host in memory: looking names up in its files and directories, the
// refusals of outputs, and what the program says, kept with its encodings.
#include "memory/memory.h"

#include <optional>

namespace kisscut {

namespace {

std::string Join(const std::string& directory, std::string_view name) {
  return directory.empty() ? std::string(name) : directory + "/" + std::string(name);
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string_view LeafOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
}

// The entries of one file system, its files and directories, as a name
// read in `encoding` looks them up.
class Tree {
 public:
  Tree(const std::map<std::string, std::string>& files, const std::set<std::string>& directories, Encoding encoding)
      : files_(files), directories_(directories), encoding_(encoding) {}

  bool IsDirectory(const std::string& path) const { return path.empty() || directories_.contains(path); }
  bool IsFile(const std::string& path) const { return files_.contains(path); }

  // The entries of `directory` whose names equal `name` ignoring ASCII case.
  std::vector<std::string> EntriesIgnoringCase(const std::string& directory, std::string_view name) const {
    std::vector<std::string> matches;
    const auto look = [&](const std::string& path) {
      if (ParentOf(path) == directory && EqualIgnoringAsciiCase(LeafOf(path), name, encoding_)) matches.push_back(path);
    };
    for (const auto& [path, bytes] : files_) look(path);
    for (const std::string& path : directories_) look(path);
    return matches;
  }

  // Entry `name` of `directory` when it exists as written, else, when
  // `ignoringCase`, the one entry that matches it ignoring ASCII case.
  std::optional<std::string> Entry(const std::string& directory, std::string_view name, bool ignoringCase) const {
    const std::string exact = Join(directory, name);
    if (IsDirectory(exact) || IsFile(exact)) return exact;
    if (!ignoringCase) return std::nullopt;
    const std::vector<std::string> matches = EntriesIgnoringCase(directory, name);
    return matches.size() == 1 ? std::optional(matches.front()) : std::nullopt;
  }

  // The directory that the parts of `path` before its last one lead to from
  // `base`, and that last part. Nothing when one of them is no directory.
  std::optional<std::pair<std::string, std::string>> Parent(const std::string& path, std::string directory,
                                                              bool ignoringCase) const {
    if (path.front() == '/') return std::nullopt;  // nothing lies above the top
    size_t start = 0;
    for (size_t end; (end = path.find('/', start)) != std::string::npos; start = end + 1) {
      const std::string_view part = std::string_view(path).substr(start, end - start);
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (directory.empty()) return std::nullopt;
        directory = ParentOf(directory);
        continue;
      }
      const std::optional<std::string> next = Entry(directory, part, ignoringCase);
      if (!next || !IsDirectory(*next)) return std::nullopt;
      directory = *next;
    }
    return std::pair{directory, path.substr(start)};
  }

 private:
  const std::map<std::string, std::string>& files_;
  const std::set<std::string>& directories_;
  Encoding encoding_;
};

// True when the parts of `path` before its last one, from `directory`, go
// up past the top: above it there is nothing, and nothing of the set.
bool ClimbsPastTheTop(const std::string& path, const std::string& directory) {
  ptrdiff_t depth = directory.empty() ? 0 : std::count(directory.begin(), directory.end(), '/') + 1;
  size_t start = 0;
  for (size_t end; (end = path.find('/', start)) != std::string::npos; start = end + 1) {
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return false;
}

bool LiesIn(const std::string& inner, const std::string& outer) {
  return outer.empty() || inner == outer || inner.starts_with(outer + "/");
}

// `path`, read in `encoding`, as outputs are compared: in the same
// directory, ignoring ASCII case in the last part.
std::string NameKey(const std::string& path, Encoding encoding) {
  const std::string_view leaf = LeafOf(path);
  return path.substr(0, path.size() - leaf.size()) + FoldAsciiCase(leaf, encoding);
}

}  // namespace

std::optional<std::string> MemoryHost::Find(const Name& name, const std::string& base, bool& notRegular) const {
  const std::optional<std::string> path = SlashedPath(name);
  if (!path) return std::nullopt;
  const Tree tree(files, directories, name.encoding);
  const auto parent = tree.Parent(*path, base, true);
  if (!parent) return std::nullopt;
  const std::optional<std::string> file = tree.Entry(parent->first, parent->second, true);
  if (!file) return std::nullopt;
  notRegular = !tree.IsFile(*file);
  return notRegular ? std::nullopt : file;
}

std::unique_ptr<Source> MemoryHost::Opened(const std::string& path, Encoding encoding) {
  inputKeys_.insert(NameKey(path, encoding));
  return std::make_unique<MemorySource>(files.at(path));
}

std::unique_ptr<Source> MemoryHost::OpenCelNameFile(const Name& name) {
  bool notRegular = false;
  const std::optional<std::string> path = Find(name, "", notRegular);
  if (!path) return nullptr;
  set_ = ParentOf(*path);
  return Opened(*path, name.encoding);
}

std::unique_ptr<Source> MemoryHost::OpenSheet(const Name& name, bool inSet, bool& notRegular) {
  const std::optional<std::string> path = Find(name, inSet ? set_ : "", notRegular);
  return path ? Opened(*path, name.encoding) : nullptr;
}

OutputResult MemoryHost::WriteOutput(const Name& name, std::span<const Bytes> file, Existing existing) {
  const Tree tree(files, directories, name.encoding);
  const std::optional<std::string> path = SlashedPath(name);
  const auto parent = path && path->front() != '/' ? tree.Parent(*path, set_, false) : std::nullopt;
  OutputFacts facts;
  if (!path || path->front() == '/') {
    facts.place = OutputResult::kNoFileName;
  } else if (!parent) {
    facts.place = ClimbsPastTheTop(*path, set_) ? OutputResult::kOutsideSet : OutputResult::kNoDirectory;
  } else if (!LiesIn(parent->first, set_)) {
    facts.place = OutputResult::kOutsideSet;
  } else if (parent->second.size() > kLongestFileName) {
    facts.place = OutputResult::kNameTooLong;
  } else if (refused.contains(Join(parent->first, parent->second))) {
    facts.place = OutputResult::kNoFileName;
  }
  if (facts.place != OutputResult::kWritten) return DecideOutput(name, facts, existing);
  const auto& [directory, leaf] = *parent;
  const std::string target = Join(directory, leaf);
  const std::string key = NameKey(target, name.encoding);
  if (inputKeys_.contains(key)) {
    facts.among = OutputResult::kAnInput;
  } else if (writtenKeys_.contains(key)) {
    facts.among = OutputResult::kWrittenBefore;
  }
  // Listing is looked at only where it matters: a sheet's many cels replace.
  facts.present = existing == Existing::kLeave && !tree.EntriesIgnoringCase(directory, leaf).empty();
  if (tree.IsDirectory(target)) {
    facts.entry = OutputResult::kNotAFile;
  } else if (readOnly.contains(target)) {
    facts.entry = OutputResult::kReadOnly;
  }
  if (const OutputResult decided = DecideOutput(name, facts, existing); decided != OutputResult::kWritten) {
    return decided;
  }
  std::string bytes;
  for (const Bytes& piece : file) bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  files[target] = std::move(bytes);
  written.push_back(target);
  writtenKeys_.insert(key);
  return OutputResult::kWritten;
}

void MemoryHost::Say(Stream stream, std::span<const Piece> pieces) {
  (stream == Stream::kError ? error : output).Append(pieces);
}

}  // namespace kisscut
