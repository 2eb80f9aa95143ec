/*
 * Turns a script tree into packaged files and, on request, signs the whole output folder as an
 * update set. PackScripts checks the folders and lets Packer walk the source, encipher each script
 * and write it under Lua in the output. PackUpdateSet then lists every resource in that folder
 * with its size and hash, signs the list and writes it with the reply values. It therefore has to
 * run after PackScripts. Failures are thrown as errors that name the path concerned, and files
 * written before a failure stay in place.
 */
#include "app/pack_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "framework/resource/update/update_files.h"
#include "framework/resource/update/update_signature.h"
#include "script/crypt.h"

namespace ruvo::app {
namespace fs = std::filesystem;
namespace {

// Deeper than any real script tree; bounds the walk whatever the folders and links are.
constexpr int kMaxDepth = 64;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string Reason(const std::error_code& ec) { return ec.message(); }

// Reads the whole file into memory. A folder is refused first, because on some systems opening one
// as a stream succeeds and only the read fails, with a less helpful message.
Ruvo::Bytes ReadFile(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    throw IOError("pack: cannot read " + Quoted(path) + ": it is a folder");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IOError("pack: cannot read " + Quoted(path) + ": " + std::strerror(errno));
  try {
    return Ruvo::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception& e) {
    throw IOError("pack: cannot read " + Quoted(path) + ": " + e.what());
  }
}

// Writes through a temporary file so a reader never sees half a script.
void WriteFileIfChanged(const fs::path& path, const Ruvo::Bytes& bytes) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::exists(status)) {
    // `status` follows links, so these tests apply to what an existing link leads to.
    if (fs::is_directory(status)) {
      throw IOError("pack: cannot write " + Quoted(path) + ": a folder is in the way");
    }
    if (!fs::is_regular_file(status)) {
      throw IOError("pack: cannot write " + Quoted(path) + ": it is not a regular file");
    }
    // Equal content leaves the file and its modification time alone.
    if (ReadFile(path) == bytes) return;
  }
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    throw IOError("pack: cannot create the folder " + Quoted(path.parent_path()) + ": " +
                  Reason(ec));
  }
  // The temporary file sits in the same folder as the target, so the rename stays within one file
  // system. For "unit.dat" it is "unit.dat.tmp".
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw IOError("pack: cannot write " + Quoted(path) + ": " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings a full disk to light before the rename, so the old file is not replaced
    // by a cut-off one.
    if (!out.flush()) {
      // Saved at once, since closing and removing the file can change errno.
      const int error = errno;
      out.close();
      fs::remove(temp, ec);
      throw IOError("pack: cannot write " + Quoted(path) + ": " + std::strerror(error));
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    // The text is taken before the cleanup below, which reuses `ec` and would overwrite the
    // reason.
    const std::string why = Reason(ec);
    fs::remove(temp, ec);
    throw IOError("pack: cannot replace " + Quoted(path) + ": " + why);
  }
}

// True when `path` is `root` or lies below it; both canonical.
bool Within(const fs::path& path, const fs::path& root) {
  // Compares whole path components, not characters: "/a/b" holds "/a/b/c" but not "/a/bc". The
  // result is true when all of root's components were matched.
  return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

// One packing run: Walk finds the scripts, Pack writes each one, and `written_` counts them. An
// object is meant for a single Run, as the count isn't reset.
class Packer {
 public:
  explicit Packer(const PackOptions& options) : options_(options) {
    std::error_code ec;
    root_ = fs::canonical(options.source, ec);
    if (ec) throw ArgumentError("pack: source folder not found: " + options.source.string());
  }

  int Run() {
    std::vector<fs::path> chain{root_};
    // The walk starts from the path as the caller gave it, so messages show familiar names, while
    // the chain starts with the canonical root, so a link back to the source folder itself is
    // caught.
    Walk(options_.source, fs::path(), chain, 0);
    return written_;
  }

 private:
  // `dir` as reached from the source (through links), `relative` its place in the source
  // tree, `chain` the real folders entered on the way down, for catching linked rings.
  void Walk(const fs::path& dir, const fs::path& relative, std::vector<fs::path>& chain,
            int depth) {
    // The source folder is depth 0, so 64 levels below it are accepted and the next one is
    // refused.
    if (depth > kMaxDepth) {
      throw ArgumentError("pack: " + Quoted(dir) + " is nested deeper than " +
                          std::to_string(kMaxDepth) + " folders");
    }
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) throw IOError("pack: cannot list " + Quoted(dir) + ": " + Reason(ec));
    // A failed increment turns the iterator into the end iterator and sets `ec`, so the loop stops
    // and the check after it reports the error instead of taking a partial listing for a full one.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      const fs::path& path = it->path();
      const fs::path place = relative / path.filename();
      const bool isLua = path.extension() == ".lua";
      // Separate from `ec`, so that trouble with one entry isn't taken for a failure to list the
      // folder.
      std::error_code entryEc;
      const bool isLink = it->is_symlink(entryEc);
      const fs::file_status status = fs::status(path, entryEc);  // of what a link leads to
      if (isLink) {
        if (!fs::exists(status)) {
          // A broken link matters only when it is named like a script; others are passed over.
          if (isLua) throw IOError("pack: " + Quoted(path) + " is a broken link");
          continue;
        }
        const fs::path target = fs::canonical(path, entryEc);
        // The test uses the resolved target, so a chain of links or ".." parts can't hide where
        // the content really is. Scripts and folders outside the root stop the run; other files
        // are skipped.
        if (entryEc || !Within(target, root_)) {
          if (!isLua && !fs::is_directory(status)) continue;  // not a script, nothing is read
          throw ArgumentError("pack: " + Quoted(path) + " links to " + Quoted(target) +
                              ", outside the source folder " + Quoted(root_));
        }
      }
      if (fs::is_directory(status)) {
        const fs::path real = fs::canonical(path, entryEc);
        if (entryEc) throw IOError("pack: cannot resolve " + Quoted(path) + ": " + Reason(entryEc));
        // Only folders on the current way down count. With "b" linked to its sibling "a", both are
        // packed; a link inside "a" that leads to the source folder is refused.
        if (std::find(chain.begin(), chain.end(), real) != chain.end()) {
          throw ArgumentError("pack: " + Quoted(path) + " links back into a folder that holds it");
        }
        chain.push_back(real);
        // Passes the path through the link and not the resolved one, so scripts keep the link's
        // place in the output. The push and pop around this call keep the chain equal to the
        // folders now open.
        Walk(path, place, chain, depth + 1);
        chain.pop_back();
      } else if (isLua && fs::is_regular_file(status)) {
        Pack(path, place);
      } else if (isLua) {
        throw IOError("pack: " + Quoted(path) + " is neither a file nor a folder");
      }
    }
    if (ec) throw IOError("pack: cannot list " + Quoted(dir) + ": " + Reason(ec));
  }

  // For the place "battle/unit.lua" the result is "Lua/battle/unit.dat" below the output folder.
  // The extension is the same for plain and enciphered scripts.
  void Pack(const fs::path& path, fs::path place) {
    Ruvo::Bytes bytes = ReadFile(path);
    if (!options_.plain) Ruvo::Crypt::EncryptLuaScripts(bytes);
    place.replace_extension(".dat");
    WriteFileIfChanged(options_.output / "Lua" / place, bytes);
    // Counts each script handled, including one whose output was already up to date.
    ++written_;
  }

  // A reference, so the caller's options must outlive the packer; PackScripts uses it within one
  // expression.
  const PackOptions& options_;
  fs::path root_;
  int written_ = 0;
};

}  // namespace

int PackScripts(const PackOptions& options) {
  if (options.source.empty()) throw ArgumentError("pack: the source folder is empty");
  // An empty output would otherwise give the relative path "Lua/...", and the files would land in
  // the current folder.
  if (options.output.empty()) throw ArgumentError("pack: the output folder is empty");
  std::error_code ec;
  if (!fs::is_directory(options.source, ec)) {
    throw ArgumentError("pack: source folder not found: " + options.source.string());
  }
  return Packer(options).Run();
}

// Trailing spaces and carriage returns are dropped, so files with Windows line ends work and a
// line of spaces counts as empty. A '#' starts a comment only as the first character, and lines
// after the key are not read.
std::string ReadUpdateKeyFile(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw IOError("pack: cannot read the key file " + Quoted(path));
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    // Derives the public key, so a malformed key fails here and not halfway through.
    framework::UpdatePublicKeyOf(line);
    return line;
  }
  throw ArgumentError("pack: the key file " + Quoted(path) + " holds no key");
}

UpdateSetReply PackUpdateSet(const PackOptions& options) {
  if (!options.updateVersion || *options.updateVersion < 0) {
    throw ArgumentError("pack: an update set needs a resource version of 0 or more");
  }
  // Read before the folder is listed, so a bad key fails before any hashing.
  const std::string key = ReadUpdateKeyFile(options.keyFile);
  const framework::VersionListLimits limits;
  framework::VersionList list;
  list.internalResourceVersion = *options.updateVersion;
  std::error_code ec;
  fs::recursive_directory_iterator it(options.output, ec);
  if (ec) throw IOError("pack: cannot list " + Quoted(options.output) + ": " + Reason(ec));
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path& path = it->path();
    // Relative to the output and with forward slashes on every platform, so the signed names don't
    // depend on where the set was made.
    const std::string name = path.lexically_relative(options.output).generic_string();
    // These may be left from an earlier run. The name is the full relative path, so a file called
    // the same in a subfolder is still listed.
    if (name == kVersionListFile || name == kVersionReplyFile) continue;
    std::error_code entryEc;
    // Asked before the folder and file tests, since those follow links and would let one through.
    if (it->is_symlink(entryEc)) throw ArgumentError("pack: " + Quoted(path) + " is a link");
    if (it->is_directory(entryEc)) continue;
    if (!it->is_regular_file(entryEc)) {
      throw ArgumentError("pack: " + Quoted(path) + " is not a regular file");
    }
    if (const std::string why = framework::CheckUpdateName(name); !why.empty()) {
      throw ArgumentError("pack: " + Quoted(path) + " can not be a resource: " + why);
    }
    const auto size = static_cast<std::int64_t>(it->file_size(entryEc));
    // On failure file_size returns the largest unsigned value, which becomes -1 after the cast and
    // would pass the size test, so the error code has to be checked as well.
    if (entryEc || size > limits.maxResourceBytes) {
      throw ArgumentError("pack: " + Quoted(path) + " is larger than " +
                          std::to_string(limits.maxResourceBytes) + " bytes");
    }
    const auto sha = framework::Sha256OfFile(path);
    if (!sha) throw IOError("pack: cannot read " + Quoted(path));
    list.resources.push_back({name, size, *sha});
  }
  if (ec) throw IOError("pack: cannot list " + Quoted(options.output) + ": " + Reason(ec));
  // The same files give the same list, whatever order the folder lists them in.
  std::sort(list.resources.begin(), list.resources.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  const std::string file = framework::WriteVersionList(list, key);
  // Checked as a device would, so a set that no device accepts is never published.
  framework::ParseVersionList(file, framework::UpdatePublicKeyOf(key), limits);
  const std::string zip = framework::CompressVersionList(file);
  UpdateSetReply reply;
  reply.internalResourceVersion = list.internalResourceVersion;
  // Made from both forms, so the reply can give length and hash for the plain list and for the
  // compressed one.
  reply.pin = framework::PinOf(file, zip);
  reply.resources = static_cast<int>(list.resources.size());
  // The list is written before the reply, so the new reply values don't appear until the list they
  // describe is in place.
  framework::WriteFileAtomically(options.output / kVersionListFile, zip);
  // The ordered type keeps the keys in the order written here; the default json type would sort
  // them by name.
  const nlohmann::ordered_json json = {
      {"InternalResourceVersion", reply.internalResourceVersion},
      {"VersionListLength", reply.pin.length},
      {"VersionListHashCode", reply.pin.hashCode},
      {"VersionListZipLength", reply.pin.zipLength},
      {"VersionListZipHashCode", reply.pin.zipHashCode}};
  framework::WriteFileAtomically(options.output / kVersionReplyFile, json.dump(2) + "\n");
  return reply;
}

}  // namespace ruvo::app
