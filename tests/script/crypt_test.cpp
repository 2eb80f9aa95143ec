// Block cipher, digest and XOR operations of Crypt.
#include "script/crypt.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "crypt_test_util.h"
#include "script/cipher_config.h"

namespace Ruvo::test {
namespace {

// One known answer. The bytes of password are the key itself, so its length of 16, 24 or 32
// selects AES-128, AES-192 or AES-256.
struct AesVector {
  std::string password;
  std::string plain;
  std::string cipherHex;  // from `openssl enc -aes-N-ecb -K <hex of password>`
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a parameter. It
// prints sizes because a password or text may hold unprintable bytes; the first vector reads
// "AES-128 of 16 bytes".
void PrintTo(const AesVector& v, std::ostream* out) {
  *out << "AES-" << v.password.size() * 8 << " of " << v.plain.size() << " bytes";
}

class AesKnownAnswer : public ::testing::TestWithParam<AesVector> {};

// Checks both directions against the fixed cipher text, so an error that enciphering and
// deciphering share cannot cancel itself out.
TEST_P(AesKnownAnswer, EnciphersAndDeciphers) {
  const AesVector& v = GetParam();
  const Bytes cipher = Crypt::AESEncrypt(ToBytes(v.plain), v.password);
  EXPECT_EQ(ToHex(cipher), v.cipherHex);
  EXPECT_EQ(Crypt::AESDecrypt(cipher, v.password), ToBytes(v.plain));
}

// Padding adds 1 to 16 bytes: "" gives one block, and a 16-byte text gives two. The second block
// of "exactly16bytes!!" therefore equals the cipher of "" under the same key (3772...3ed4). The
// first vector passes an explicit length of 16 because its key starts with a zero byte, which
// would otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(
    Vectors, AesKnownAnswer,
    ::testing::Values(
        // The AES-128 example of FIPS-197, followed by the full padding block.
        AesVector{
            std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16),
            std::string("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff", 16),
            "69c4e0d86a7b0430d8cdb78070b4c55a954f64f2e4e86e9eee82d20216684899"},
        AesVector{"0123456789abcdef", "", "377222e061a924c591cd9c27ea163ed4"},
        AesVector{"0123456789abcdef", "hello", "674c7ef38e78cabd9cec9c125823a639"},
        AesVector{"0123456789abcdef", "exactly16bytes!!",
                  "bf24a1d62ea995fab0141297665c9e22377222e061a924c591cd9c27ea163ed4"},
        AesVector{"ruvo-test-key-24-bytes!!", "", "1dc48593a85df1319721c1d94d75489d"},
        AesVector{"ruvo-test-key-24-bytes!!", "hello", "d9db357c076875213627f99f6ac8a873"},
        AesVector{"ruvo-test-key-for-aes-256-ecb!!!", "hello", "0663640ee4710b2d988bd729d0f1e8c9"},
        AesVector{"ruvo-test-key-for-aes-256-ecb!!!", "exactly16bytes!!",
                  "72f6f5c58e85754f4e77f45bedf81595df16ac8381e19f9c991f475b6aae1df7"}),
    [](const ::testing::TestParamInfo<AesVector>& info) {
      // The index keeps names unique where vectors share a key size, as in Aes128Case1 and
      // Aes128Case2. GoogleTest requires letters and digits here.
      return "Aes" + std::to_string(info.param.password.size() * 8) + "Case" +
             std::to_string(info.index);
    });

// A std::string goes through an ASCII conversion first, while Bytes are enciphered as they are.
// The second text has 10 UTF-8 bytes but 7 characters, hence the 7 characters of "h?llo ?".
TEST(CryptAes, TextFormEnciphersAsciiWithQuestionMarks) {
  const std::string key = "0123456789abcdef";
  EXPECT_EQ(ToHex(Crypt::AESEncrypt(std::string("hello"), key)),
            "674c7ef38e78cabd9cec9c125823a639");
  // "é" and "日" are one character each, so each becomes a single "?".
  EXPECT_EQ(Crypt::AESEncrypt(std::string("h\xC3\xA9llo \xE6\x97\xA5"), key),
            Crypt::AESEncrypt(ToBytes("h?llo ?"), key));
}

TEST(CryptAes, KeySizeCountsCharactersOfTheAsciiForm) {
  // 15 ASCII characters and one two-byte character: a 16-byte key whose first byte is "?".
  const Bytes data = ToBytes("payload");
  // The literal is split because a hex escape takes in as many hex digits as follow; unsplit, \xA9
  // would swallow "123456789abcdef". The key is 17 bytes of UTF-8, so counting raw bytes would
  // refuse it.
  EXPECT_EQ(Crypt::AESEncrypt(data,
                              "\xC3\xA9"
                              "123456789abcdef"),
            Crypt::AESEncrypt(data, "?123456789abcdef"));
}

TEST(CryptAes, EqualBlocksGiveEqualCipherBlocks) {
  // The repeated phrase is exactly 16 bytes long, so the first two blocks hold the same plain
  // text. Changing its length would break the comparison below.
  const Bytes cipher =
      Crypt::AESEncrypt(ToBytes("same 16 bytes...same 16 bytes...tail"), "0123456789abcdef");
  // 36 plain bytes and 12 bytes of padding. This must stop the test on failure, since the
  // comparisons below read up to byte 48.
  ASSERT_EQ(cipher.size(), 48u);
  EXPECT_TRUE(std::equal(cipher.begin(), cipher.begin() + 16, cipher.begin() + 16));
  EXPECT_FALSE(std::equal(cipher.begin(), cipher.begin() + 16, cipher.begin() + 32));
}

// The lengths 0, 5, 15, 17, 31 and 33 include the neighbours of the valid sizes 16 and 32.
TEST(CryptAes, RefusesKeysOfOtherSizes) {
  for (const std::string password :
       {"", "short", "0123456789abcde", "0123456789abcdef0", "0123456789abcdef0123456789abcde",
        "0123456789abcdef0123456789abcdef0"}) {
    SCOPED_TRACE(password);
    for (const bool encrypt : {true, false}) {
      // Written out instead of EXPECT_THROW because the message is checked too. The 16 zero bytes
      // form a whole block, so the key size is what gets refused, not the length of the data.
      try {
        encrypt ? Crypt::AESEncrypt(ToBytes("data"), password)
                : Crypt::AESDecrypt(Bytes(16, 0), password);
        ADD_FAILURE() << "no error";
      } catch (const ruvo::CryptographicError& e) {
        EXPECT_NE(std::string(e.what()).find("Invalid key size"), std::string::npos) << e.what();
      }
    }
  }
}

// Padding makes even an empty text one block long, so valid input is a non-empty multiple of 16
// bytes whose last byte is a pad of 1 to 16. The wrong password shows through the padding it
// leaves, so after changing either key or the text, check that this case still throws.
TEST(CryptAes, DecipherFailuresAreCipherErrors) {
  const std::string key = "0123456789abcdef";
  const struct {
    const char* what;
    Bytes cipher;
  } cases[] = {
      {"empty", {}},
      {"partial block", Bytes(15, 1)},
      {"block and a byte", Bytes(17, 1)},
      // `openssl enc -nopad` of 16 zero bytes: the last plain byte 0 is no valid pad.
      {"pad byte 0", FromHex("0b9b15da4b44a0f5151dcfc4c01f35d5")},
      // ... of "0123456789abcde\x11": a pad of 17 exceeds the block.
      {"pad byte 17", FromHex("339bb73c55f42267e9deaf9291c31f68")},
      // "hello" enciphered with another key.
      {"wrong password", Crypt::AESEncrypt(ToBytes("hello"), "fedcba9876543210")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(Crypt::AESDecrypt(c.cipher, key), ruvo::CryptographicError);
  }
  // A failure leaves nothing behind that spoils the next call.
  EXPECT_EQ(Crypt::AESDecrypt(FromHex("674c7ef38e78cabd9cec9c125823a639"), key), ToBytes("hello"));
}

// The last case is "é" as its two UTF-8 bytes. The digest takes them unchanged, unlike the AES
// text form, which would turn them into "?".
TEST(CryptMd5, UpperCaseHexOfUtf8Bytes) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"\xC3\xA9", "66DDCD97CFDEABB2F6FB8A999B4BC76F"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(Crypt::EnMD5(text), digest) << text;
}

TEST(CryptXor, TextEncrypt2WorksInPlaceAndIsItsOwnInverse) {
  const Bytes original = ToBytes("any data, longer than the key");
  Bytes data = original;
  // The result is a reference to the argument, not a copy, which the address comparisons confirm.
  // A caller who still needs the original must copy it first.
  Bytes& result = Crypt::TextEncrypt2(data, "key");
  EXPECT_EQ(&result, &data);
  EXPECT_NE(data, original);
  // Byte i is combined with key byte i % 3: index 0 and index 3 both use 'k', and index 5 uses
  // 'y'.
  EXPECT_EQ(data[0], 'a' ^ 'k');
  EXPECT_EQ(data[3], ' ' ^ 'k');  // the key repeats
  EXPECT_EQ(data[5], 'a' ^ 'y');
  EXPECT_EQ(&Crypt::TextDecrypt2(data, "key"), &data);
  EXPECT_EQ(data, original);
  // Applying the same key twice restores the data, so enciphering a second time does the work of
  // deciphering.
  Crypt::TextEncrypt2(data, "key");
  EXPECT_EQ(Crypt::TextEncrypt2(data, "key"), original);
}

// 'A' is 0x41, so 0x0F becomes 0x4E and 0xF0 becomes 0xB1. A zero byte turns into the key byte
// itself.
TEST(CryptXor, OneByteKeyXorsEveryByteWithIt) {
  Bytes data = {0x00, 0x0F, 0xF0, 0xFF};
  EXPECT_EQ(Crypt::TextEncrypt2(data, "A"), (Bytes{0x41, 0x4E, 0xB1, 0xBE}));
}

TEST(CryptXor, EmptyKeyIsRefusedOnlyWhenThereIsData) {
  Bytes empty;
  EXPECT_TRUE(Crypt::TextEncrypt2(empty, "").empty());
  Bytes data = ToBytes("abc");
  EXPECT_THROW(Crypt::TextEncrypt2(data, ""), ruvo::ArgumentOutOfRangeError);
  EXPECT_THROW(Crypt::TextDecrypt2(data, ""), ruvo::ArgumentOutOfRangeError);
  // The refusal comes before any byte is changed, so the caller's data survives a failed call.
  EXPECT_EQ(data, ToBytes("abc"));
}

using CryptValues = CryptStateTest;

// The first three checks need the shared values untouched, which is why this test uses the fixture
// that restores them. Neither "messages" nor "scripts" has the length of an AES key, yet the
// setters accept both. Reading both back after both are set shows that the two passwords are
// stored separately.
TEST_F(CryptValues, StartWithTheBuildPasswordAndTagAndCanBeAssigned) {
  EXPECT_EQ(Crypt::ABPassWord(), kDefaultCipherPassword);
  EXPECT_EQ(Crypt::NetMsgPassWord(), kDefaultCipherPassword);
  EXPECT_EQ(Crypt::LuaHeadName, "_quorvel_");
  Crypt::SetNetMsgPassWord("messages");
  Crypt::SetABPassWord("scripts");
  EXPECT_EQ(Crypt::NetMsgPassWord(), "messages");
  EXPECT_EQ(Crypt::ABPassWord(), "scripts");
}

}  // namespace
}  // namespace Ruvo::test
