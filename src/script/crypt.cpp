/*
 * Enciphers and deciphers byte arrays, with AES through OpenSSL's EVP or with a repeating XOR key,
 * and computes MD5 digests. The AES calls go through Transform, the XOR calls through KeyBytes and
 * Xor. The script-file operations put a tag in front, by which StartsWithTag decides whether to
 * work or to pass the data through. Both ciphers share that tag and ABPassWord, so the tag does
 * not tell which one was used and the caller must pair the calls.
 */
#include "script/crypt.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <span>

#include "common/errors.h"
#include "core/ascii_encoding.h"
#include "script/cipher_config.h"

namespace Ruvo {
namespace {

constexpr std::size_t kBlockSize = 16;

// sizeof counts the closing NUL, hence the - 1. This covers the built-in default only; a password
// set later is checked by CipherForKey when AES next uses it.
static_assert(sizeof(kDefaultCipherPassword) - 1 == 16 ||
                  sizeof(kDefaultCipherPassword) - 1 == 24 ||
                  sizeof(kDefaultCipherPassword) - 1 == 32,
              "the cipher password must be an AES key of 16, 24 or 32 characters");

// Function-local so that the first use, from whatever static initialiser, sees the default.
std::string& NetMsgPassWordStorage() {
  static std::string value = kDefaultCipherPassword;
  return value;
}

std::string& ABPassWordStorage() {
  static std::string value = kDefaultCipherPassword;
  return value;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

[[noreturn]] void Fail(const std::string& message) {
  // Leave no stale entries in this thread's OpenSSL error queue for the next caller.
  ERR_clear_error();
  throw ruvo::CryptographicError(message);
}

const EVP_CIPHER* CipherForKey(std::size_t keySize) {
  switch (keySize) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    case 32:
      return EVP_aes_256_ecb();
    default:
      throw ruvo::CryptographicError(
          "Invalid key size: an AES key must be 16, 24 or 32 bytes, not " +
          std::to_string(keySize));
  }
}

// One ECB/PKCS#7 transform of the whole input with a context of its own.
Bytes Transform(std::span<const std::uint8_t> input, const std::string& password, bool encrypt) {
  const Bytes key = Ascii::Encode(password);
  const EVP_CIPHER* cipher = CipherForKey(key.size());
  // Checked up front so that a partial block is not reported as bad padding. Even empty data
  // enciphers to one block, so empty input cannot be valid here. Encryption takes any length.
  if (!encrypt && (input.empty() || input.size() % kBlockSize != 0)) {
    Fail("AESDecrypt: the data is not a whole number of 16-byte blocks (" +
         std::to_string(input.size()) + " bytes)");
  }
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) Fail("AES: cannot create a cipher context");
  if (EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) !=
      1) {
    Fail("AES: cannot initialise the cipher");
  }
  // PKCS#7 adds 1 to 16 bytes, so one spare block is enough: 20 bytes encipher to 32, and 16 bytes
  // also to 32. Deciphering the 32 bytes made from 20, the update writes 16 and holds back the
  // last block, and the final call writes the other 4.
  Bytes output(input.size() + kBlockSize);
  std::size_t written = 0;
  // EVP counts in int, so feed very large inputs in whole-block chunks.
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  for (std::size_t offset = 0; offset < input.size(); offset += kChunk) {
    const std::size_t length = std::min(kChunk, input.size() - offset);
    int produced = 0;
    if (EVP_CipherUpdate(context.get(), output.data() + written, &produced, input.data() + offset,
                         static_cast<int>(length)) != 1) {
      Fail("AES: the cipher failed");
    }
    written += static_cast<std::size_t>(produced);
  }
  int produced = 0;
  if (EVP_CipherFinal_ex(context.get(), output.data() + written, &produced) != 1) {
    Fail(encrypt ? "AESEncrypt: the cipher failed"
                 : "AESDecrypt: the padding is invalid (wrong password or damaged data)");
  }
  output.resize(written + static_cast<std::size_t>(produced));
  return output;
}

Bytes KeyBytes(const std::string& secretKey, std::size_t dataSize) {
  Bytes key = Ascii::Encode(secretKey);
  // Empty data uses no key byte, so an empty key is accepted with it; in any other case Xor would
  // take a remainder by zero.
  if (key.empty() && dataSize > 0) {
    throw ruvo::ArgumentOutOfRangeError("XOR cipher: the key is empty, so it has no byte to use");
  }
  return key;
}

void Xor(std::span<std::uint8_t> data, const Bytes& key) {
  for (std::size_t i = 0; i < data.size(); ++i) data[i] ^= key[i % key.size()];
}

// Encoded afresh on each call, because LuaHeadName can change between calls.
Bytes TagBytes() { return Ascii::Encode(Crypt::LuaHeadName); }

// The tag counts only when something follows it.
bool StartsWithTag(const Bytes& bytes, std::size_t tagLength) {
  return bytes.size() > tagLength &&
         Ascii::Decode(std::span(bytes.data(), tagLength)) == Crypt::LuaHeadName;
}

}  // namespace

const std::string& Crypt::NetMsgPassWord() { return NetMsgPassWordStorage(); }

void Crypt::SetNetMsgPassWord(const std::string& value) { NetMsgPassWordStorage() = value; }

const std::string& Crypt::ABPassWord() { return ABPassWordStorage(); }

void Crypt::SetABPassWord(const std::string& value) { ABPassWordStorage() = value; }

Bytes Crypt::AESEncrypt(const std::string& Data, const std::string& password) {
  return AESEncrypt(Ascii::Encode(Data), password);
}

Bytes Crypt::AESEncrypt(const Bytes& toEncryptArray, const std::string& password) {
  return Transform(toEncryptArray, password, true);
}

Bytes Crypt::AESDecrypt(const Bytes& toEncryptArray, const std::string& password) {
  return Transform(toEncryptArray, password, false);
}

std::string Crypt::EnMD5(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    Fail("EnMD5: the digest failed");
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: 0xA7 gives "A7". MD5 yields 16 bytes, hence 32 digits.
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0F]);
  }
  return out;
}

Bytes& Crypt::EncryptLuaScripts(Bytes& bytes) {
  Bytes file = TagBytes();
  if (StartsWithTag(bytes, file.size())) return bytes;
  const Bytes cipher = AESEncrypt(bytes, ABPassWord());
  file.insert(file.end(), cipher.begin(), cipher.end());
  bytes = std::move(file);
  return bytes;
}

Bytes& Crypt::DecryptLuaScripts(Bytes& bytes) {
  const std::size_t tagLength = TagBytes().size();
  if (!StartsWithTag(bytes, tagLength)) return bytes;
  // Transform returns a buffer of its own, so `bytes` can be both source and target, and a padding
  // error is thrown before it changes.
  bytes = Transform(std::span(bytes).subspan(tagLength), ABPassWord(), false);
  return bytes;
}

Bytes& Crypt::EncryptLuaScripts2(Bytes& bytes) {
  const Bytes tag = TagBytes();
  if (StartsWithTag(bytes, tag.size())) return bytes;
  // KeyBytes throws on an empty key before a byte is changed. The XOR runs before the tag goes in,
  // so key byte 0 falls on the first content byte.
  Xor(bytes, KeyBytes(ABPassWord(), bytes.size()));
  bytes.insert(bytes.begin(), tag.begin(), tag.end());
  return bytes;
}

Bytes& Crypt::DecryptLuaScripts2(Bytes& bytes) {
  const std::size_t tagLength = TagBytes().size();
  if (!StartsWithTag(bytes, tagLength)) return bytes;
  // StartsWithTag has ensured at least one content byte, so an empty key throws here. The XOR
  // starts after the tag to line up with the key position used in EncryptLuaScripts2.
  const Bytes key = KeyBytes(ABPassWord(), bytes.size() - tagLength);
  Xor(std::span(bytes).subspan(tagLength), key);
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(tagLength));
  return bytes;
}

std::string Crypt::EncryptLuaScriptsStr(const std::string& text) {
  Bytes bytes = Ascii::Encode(text);
  // Text and key are both 7-bit, so their XOR is too and still fits ASCII: 'A' (0x41) with 'b'
  // (0x62) gives 0x23, '#'. AES output would also hold bytes above 0x7F.
  return Ascii::Decode(EncryptLuaScripts2(bytes));
}

std::string Crypt::DecryptLuaScriptsStr(const std::string& text) {
  Bytes bytes = Ascii::Encode(text);
  return Ascii::Decode(DecryptLuaScripts2(bytes));
}

Bytes& Crypt::TextEncrypt2(Bytes& data, const std::string& secretKey) {
  // No tag marks the result, so a second call with the same key turns it back; the caller must
  // keep track of which form the data is in.
  Xor(data, KeyBytes(secretKey, data.size()));
  return data;
}

Bytes& Crypt::TextDecrypt2(Bytes& data, const std::string& secretKey) {
  return TextEncrypt2(data, secretKey);
}

}  // namespace Ruvo
