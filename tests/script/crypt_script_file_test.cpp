// The enciphered script file: tag test, both ciphers and the text forms.
#include <gtest/gtest.h>

#include "common/errors.h"
#include "crypt_test_util.h"
#include "script/cipher_config.h"
#include "script/crypt.h"

namespace Ruvo::test {
namespace {

// Checks enciphered script files, which are a nine-byte tag followed by a body in AES or XOR.
// Encipher and decipher work on the caller's buffer and return a reference to it. The tag steers
// both: enciphering skips data that has it, deciphering skips data that lacks it, and data counts
// as tagged only if something follows the tag. Password and tag are static state of Crypt, so an
// assignment affects the calls made after it.
const Bytes kTag = ToBytes("_quorvel_");

Bytes Tagged(const Bytes& body) {
  Bytes out = kTag;
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

using ScriptFile = CryptStateTest;

TEST_F(ScriptFile, BlockCipherFileIsTagPlusAesAndRoundTrips) {
  // Padding always adds 1 to 16 bytes: 15 bytes fill one block (9 + 16 = 25), 16 need a second (9
  // + 32 = 41), and 100 grow to 112 (9 + 112 = 121).
  const std::pair<std::size_t, std::size_t> sizes[] = {{0, 25},  {1, 25},  {15, 25},
                                                       {16, 41}, {17, 41}, {100, 121}};
  for (const auto& [plainSize, fileSize] : sizes) {
    SCOPED_TRACE(plainSize);
    Bytes plain(plainSize);
    // Gives every position its own byte value at these sizes, so swapped or shifted blocks would
    // show.
    for (std::size_t i = 0; i < plainSize; ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 1);
    Bytes file = plain;
    // Compares addresses: the returned reference must be the argument itself.
    EXPECT_EQ(&Crypt::EncryptLuaScripts(file), &file);
    ASSERT_EQ(file.size(), fileSize);
    // Works because the same text and password give the same AES bytes on every call.
    EXPECT_EQ(file, Tagged(Crypt::AESEncrypt(plain, kDefaultCipherPassword)));
    EXPECT_EQ(&Crypt::DecryptLuaScripts(file), &file);
    EXPECT_EQ(file, plain);
  }
}

TEST_F(ScriptFile, UntaggedOrShortDataPassesThroughDecipherUntouched) {
  const Bytes cases[] = {
      {},
      ToBytes("print('plain script')"),
      kTag,                           // the tag alone, nothing after it
      ToBytes("_quorvel"),            // shorter than the tag
      ToBytes("_QUORVEL_ and more"),  // the test is exact
      ToBytes("x_quorvel_ not at the start"),
  };
  for (const Bytes& original : cases) {
    SCOPED_TRACE(std::string(original.begin(), original.end()));
    for (auto decrypt : {&Crypt::DecryptLuaScripts, &Crypt::DecryptLuaScripts2}) {
      Bytes data = original;
      EXPECT_EQ(&decrypt(data), &data);
      EXPECT_EQ(data, original);
    }
  }
}

TEST_F(ScriptFile, AlreadyTaggedDataIsNotEncipheredTwice) {
  const Bytes original = Tagged(ToBytes("anything"));
  for (auto encrypt : {&Crypt::EncryptLuaScripts, &Crypt::EncryptLuaScripts2}) {
    Bytes data = original;
    EXPECT_EQ(&encrypt(data), &data);
    EXPECT_EQ(data, original);
  }
  // The tag alone is too short to count, so it is enciphered like any data.
  Bytes tagOnly = kTag;
  // The nine tag bytes are padded to one block of 16 behind a new tag.
  EXPECT_EQ(Crypt::EncryptLuaScripts(tagOnly).size(), 9u + 16u);
  tagOnly = kTag;
  // XOR keeps the length, so this is 9 + 9. Deciphering strips only the outer tag.
  EXPECT_EQ(Crypt::EncryptLuaScripts2(tagOnly).size(), 18u);
  EXPECT_EQ(Crypt::DecryptLuaScripts2(tagOnly), kTag);
}

TEST_F(ScriptFile, DamagedFileIsACipherErrorAndKeepsTheData) {
  // ECB lets a lone first block stand for a file whose padding is a zero byte: invalid under
  // whatever password the build uses.
  const Bytes zeroBlock = Crypt::AESEncrypt(Bytes(16, 0), kDefaultCipherPassword);
  // Bodies of 15 and 17 bytes are not whole blocks.
  const Bytes cases[] = {Tagged(Bytes(15, 0x41)), Tagged(Bytes(17, 0x41)),
                         Tagged(Bytes(zeroBlock.begin(), zeroBlock.begin() + 16))};
  for (const Bytes& original : cases) {
    Bytes data = original;
    EXPECT_THROW(Crypt::DecryptLuaScripts(data), ruvo::CryptographicError);
    EXPECT_EQ(data, original);
  }
}

TEST_F(ScriptFile, AssignedPasswordAndTagApplyToLaterFiles) {
  Bytes oldFile = ToBytes("return 1");
  Crypt::EncryptLuaScripts(oldFile);

  Crypt::SetABPassWord("0123456789abcdef0123456789abcdef");
  Bytes newFile = ToBytes("return 2");
  Crypt::EncryptLuaScripts(newFile);
  EXPECT_EQ(Bytes(newFile.begin() + 9, newFile.end()),
            Crypt::AESEncrypt(ToBytes("return 2"), "0123456789abcdef0123456789abcdef"));
  Bytes stale = oldFile;
  try {
    // A wrong key can by chance yield valid padding, so no exception is accepted too, as long as
    // the text differs.
    EXPECT_NE(Crypt::DecryptLuaScripts(stale), ToBytes("return 1"));
  } catch (const ruvo::CryptographicError&) {
    // the usual outcome: the old file's padding is garbage under the new key
  }

  Crypt::LuaHeadName = "#tag#";
  Bytes oldTagged = newFile;
  // newFile still starts with the old tag, which no longer counts, so it passes through unchanged.
  EXPECT_EQ(Crypt::DecryptLuaScripts(oldTagged), newFile);  // now plain data
  Bytes retagged = ToBytes("return 3");
  Crypt::EncryptLuaScripts(retagged);
  EXPECT_EQ(std::string(retagged.begin(), retagged.begin() + 5), "#tag#");
  EXPECT_EQ(Crypt::DecryptLuaScripts(retagged), ToBytes("return 3"));
}

TEST_F(ScriptFile, XorFileIsTagPlusXorAndRoundTrips) {
  const Bytes plain = ToBytes("local t = {} return t -- long enough to repeat the key");
  Bytes expectedBody = plain;
  // TextEncrypt2 changes its argument in place, giving the body expected after the tag.
  Crypt::TextEncrypt2(expectedBody, kDefaultCipherPassword);

  Bytes file = plain;
  EXPECT_EQ(&Crypt::EncryptLuaScripts2(file), &file);
  EXPECT_EQ(file, Tagged(expectedBody));
  EXPECT_EQ(&Crypt::DecryptLuaScripts2(file), &file);
  EXPECT_EQ(file, plain);

  Bytes empty;
  // XOR adds no padding, so empty input leaves just the tag.
  EXPECT_EQ(Crypt::EncryptLuaScripts2(empty), kTag);
}

TEST_F(ScriptFile, XorFileWithEmptyPasswordIsRefusedAndKeepsTheData) {
  Crypt::SetABPassWord("");
  Bytes plain = ToBytes("data");
  EXPECT_THROW(Crypt::EncryptLuaScripts2(plain), ruvo::ArgumentOutOfRangeError);
  // The refusal must come before the buffer is touched, so the caller keeps the original data.
  EXPECT_EQ(plain, ToBytes("data"));
  Bytes file = Tagged(ToBytes("data"));
  EXPECT_THROW(Crypt::DecryptLuaScripts2(file), ruvo::ArgumentOutOfRangeError);
  EXPECT_EQ(file, Tagged(ToBytes("data")));
}

TEST_F(ScriptFile, TextFormsCarryAsciiWithoutLoss) {
  const std::string text = "print('hello, world') -- all ASCII ~!@#";
  const std::string file = Crypt::EncryptLuaScriptsStr(text);
  EXPECT_EQ(file.size(), 9 + text.size());
  EXPECT_EQ(file.substr(0, 9), "_quorvel_");
  // XOR of two values below 0x80 stays below 0x80, so ASCII text under an ASCII key gives an ASCII
  // file.
  for (const char c : file) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_EQ(Crypt::DecryptLuaScriptsStr(file), text);
  EXPECT_EQ(Crypt::DecryptLuaScriptsStr(text), text);

  // Each non-ASCII character, whatever its UTF-8 length, comes back as one "?".
  const std::string mixed = "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80!";
  EXPECT_EQ(Crypt::DecryptLuaScriptsStr(Crypt::EncryptLuaScriptsStr(mixed)), "caf? ? ?!");
}

}  // namespace
}  // namespace Ruvo::test
