// Case-tolerant file lookup: separators normalised, parts matched folder by folder.
#include "sys/file_lookup.h"
#include "sys/text_compare.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <vector>

namespace varo::sys {
namespace {

// lstat does not follow symbolic links, so a link counts as existing even when its target is
// missing.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `part` ignoring case (first in byte order).
std::optional<std::string> MatchInFolder(const std::string& folder, std::string_view part) {
  // An empty folder means the current folder. The closedir deleter closes the directory on every
  // return path.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Among several case-insensitive matches, the smallest in byte order wins, so the result does
    // not depend on readdir order. For example, with "Varo.ini" and "VARO.INI" both present, part
    // "varo.ini" gives "VARO.INI", because 'A' (65) sorts before 'a' (97).
    if (EqualsNoCase(name, part) && (!best || name < *best)) best = std::string(name);
  }
  return best;
}

// Join("", "x") gives "x" and Join("/", "etc") gives "/etc"; the slash is never doubled after the
// root.
std::string Join(const std::string& folder, std::string_view part) {
  if (folder.empty()) return std::string(part);
  if (folder.back() == '/') return folder + std::string(part);
  return folder + "/" + std::string(part);
}

// Splits the name into its root ("/" or "") and its non-empty parts.
void Split(const std::string& name, std::string& root, std::vector<std::string_view>& parts) {
  std::string_view rest = name;
  // The parts are views into `name`, so `name` must outlive them. Runs of slashes give no empty
  // parts: "/a//b/" yields root "/" with parts "a" and "b".
  root = (!rest.empty() && rest[0] == '/') ? "/" : "";
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    if (end > start) parts.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
}

// Walks the parts from the root; `resolvedParts` counts how many could be found.
std::string Walk(const std::string& name, size_t& resolvedParts, size_t& totalParts) {
  std::string root;
  std::vector<std::string_view> parts;
  Split(name, root, parts);
  totalParts = parts.size();
  resolvedParts = 0;
  std::string path = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    // "." after an existing prefix is counted as found without changing the path. A leading "." in
    // a relative name falls through, so "./x" keeps its "./".
    if (part == "." && !path.empty()) {
      ++resolvedParts;
      continue;
    }
    std::string exact = Join(path, part);
    // "." and ".." are taken as written without a check. The exact name is preferred before any
    // case-insensitive folder scan.
    if (part == "." || part == ".." || Exists(exact)) {
      path = exact;
    } else if (auto match = MatchInFolder(path, part)) {
      path = Join(path, *match);
    } else {
      // At the first part that cannot be found, the rest is appended as written and resolvedParts
      // stays below totalParts. For example, "Reports/new/x.tpt" with only "reports" on disk gives
      // "reports/new/x.tpt", with 1 of 3 parts resolved.
      for (size_t k = i; k < parts.size(); ++k) path = Join(path, parts[k]);
      return path;
    }
    ++resolvedParts;
  }
  return path;
}

}  // namespace

std::string NormalizeSeparators(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::optional<std::string> FindExistingPath(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string normal = NormalizeSeparators(name);
  if (Exists(normal)) return normal;
  size_t resolved = 0, total = 0;
  std::string path = Walk(normal, resolved, total);
  // The final Exists check is needed because "." and ".." parts are counted as resolved without
  // being checked.
  if (resolved != total || !Exists(path)) return std::nullopt;
  return path;
}

std::string ResolvePath(std::string_view name) {
  if (name.empty()) return {};
  const std::string normal = NormalizeSeparators(name);
  if (Exists(normal)) return normal;
  size_t resolved = 0, total = 0;
  std::string path = Walk(normal, resolved, total);
  // Keep a trailing slash the caller wrote (a folder name).
  if (!normal.empty() && normal.back() == '/' && (path.empty() || path.back() != '/')) path += '/';
  return path;
}

}  // namespace varo::sys
