#include "app/pack_command.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "common/errors.h"
#include "script/crypt.h"

namespace ruvo::app {
namespace fs = std::filesystem;
namespace {

Ruvo::Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw IOError("cannot read " + path.string());
  return Ruvo::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes through a temporary file so a reader never sees half a script.
void WriteFileIfChanged(const fs::path& path, const Ruvo::Bytes& bytes) {
  std::error_code ec;
  if (fs::exists(path, ec) && ReadFile(path) == bytes) return;
  fs::create_directories(path.parent_path());
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw IOError("cannot write " + temp.string());
  }
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw IOError("cannot replace " + path.string());
  }
}

}  // namespace

int PackScripts(const PackOptions& options) {
  if (!fs::is_directory(options.source)) {
    throw ArgumentError("pack: source folder not found: " + options.source.string());
  }
  int written = 0;
  for (const auto& entry : fs::recursive_directory_iterator(options.source)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    fs::path relative = fs::relative(entry.path(), options.source);
    relative.replace_extension(".dat");
    Ruvo::Bytes bytes = ReadFile(entry.path());
    if (!options.plain) Ruvo::Crypt::EncryptLuaScripts(bytes);
    WriteFileIfChanged(options.output / "Lua" / relative, bytes);
    ++written;
  }
  return written;
}

}  // namespace ruvo::app
