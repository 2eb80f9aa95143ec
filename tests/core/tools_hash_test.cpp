/*
 * Checks the MD5 helpers against known digests. MD5_bytes and MD5_16bit hash a text's UTF-16LE
 * bytes, while MD5_Stream and MD5_File hash raw bytes, so the same words give different digests in
 * the two groups. MD5_Stream throws when it cannot read, but MD5_File returns the failure as text
 * in place of the digest.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/errors.h"
#include "core/tools.h"
#include "support/temp_folder.h"

namespace Ruvo {
namespace {

constexpr const char* kFox = "The quick brown fox jumps over the lazy dog";
// Digest of the sentence's single-byte characters, as a stream delivers them, and not of its
// UTF-16 form.
constexpr const char* kFoxMd5 = "9E107D9D372BB6826BD81D3542A419D6";
constexpr const char* kEmptyMd5 = "D41D8CD98F00B204E9800998ECF8427E";

// High half first and in capitals, to match the expected digests: 0x9E becomes "9E".
std::string Hex(const Bytes& bytes) {
  std::string out;
  for (const std::uint8_t b : bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

// 256,000 bytes: more than one read buffer.
std::string LargeContent() {
  std::string content;
  for (int i = 0; i < 1000; ++i) {
    for (int b = 0; b < 256; ++b) content += static_cast<char>(b);
  }
  return content;
}

TEST(ToolsHash, MD5OfTextHashesItsUtf16LittleEndianBytes) {
  const struct {
    const char* text;
    const char* md5;
  } cases[] = {
      {"", kEmptyMd5},
      {"abc", "CE1473CF80C6B3FDA8E3DFC006ADC315"},
      {"中文", "73C6C8CD2F94355EF015E5265D5E65B1"},
      {"a😀", "C761C1DC158242C747FCC9FB18556334"},  // a surrogate pair
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Bytes digest = Tools::MD5_bytes(c.text);
    // An assertion rather than an expectation, as the checks below make sense only for a full
    // digest.
    ASSERT_EQ(digest.size(), 16u);
    EXPECT_EQ(Hex(digest), c.md5);
    // The middle 16 digits: digits 9 to 24 of the full digest.
    EXPECT_EQ(Tools::MD5_16bit(c.text), std::string(c.md5).substr(8, 16));
  }
}

TEST(ToolsHash, MD5StreamReadsFromThePositionToTheEnd) {
  std::istringstream fox(kFox);
  EXPECT_EQ(Tools::MD5_Stream(fox), kFoxMd5);
  // The first call consumed the stream. Being at the end is not an error, so nothing is hashed and
  // the digest of empty input comes back.
  EXPECT_EQ(Tools::MD5_Stream(fox), kEmptyMd5);  // already at its end

  std::istringstream tail(kFox);
  // Skips "The ", so the digest covers the text from "quick" on.
  tail.seekg(4);
  EXPECT_EQ(Tools::MD5_Stream(tail), "BC65894EE30BFFB0006D084F5A4B3AE3");

  std::istringstream large(LargeContent());
  EXPECT_EQ(Tools::MD5_Stream(large), "1DA708A75E25110B1341D16814FEB52D");

  std::istringstream failed(kFox);
  // A stream that has already failed must throw; otherwise it would pass for an empty one.
  failed.setstate(std::ios::failbit);
  EXPECT_THROW(Tools::MD5_Stream(failed), ruvo::IOError);
}

TEST(ToolsHash, MD5FileGivesTheDigestOrTheFailure) {
  ruvo::testing::TempFolder dir;
  const std::string path = dir / "data.bin";
  {
    // The inner block closes the stream, so the buffered bytes are in the file before it is
    // hashed.
    std::ofstream out(path, std::ios::binary);
    out << LargeContent();
  }
  EXPECT_EQ(Tools::MD5_File(path), "1DA708A75E25110B1341D16814FEB52D");

  const std::string empty = dir / "empty.bin";
  std::ofstream(empty).close();
  EXPECT_EQ(Tools::MD5_File(empty), kEmptyMd5);

  const std::string missing = dir / "missing.bin";
  // Callers get a string either way and have to tell a message from a digest themselves.
  EXPECT_EQ(Tools::MD5_File(missing), "Could not find file '" + missing + "'.");
  // The parent of this path is a regular file, which is reported differently from a missing file
  // in an existing folder.
  const std::string underFile = path + "/inner";
  EXPECT_EQ(Tools::MD5_File(underFile), "Could not find a part of the path '" + underFile + "'.");
  EXPECT_EQ(Tools::MD5_File(dir.Path().string()),
            "Access to the path '" + dir.Path().string() + "' is denied.");
  EXPECT_EQ(Tools::MD5_File(""), "Empty path name is not legal.");

  // A pipe would never end (or block the open): it is refused, not read.
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(Tools::MD5_File(fifo), "The path '" + fifo + "' is not a regular file.");
}

}  // namespace
}  // namespace Ruvo
