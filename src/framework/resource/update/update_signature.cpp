/*
 * Converts between bytes and hex text and does the Ed25519 work on top of it: creating a key,
 * deriving its public half, signing and verifying. NewUpdatePrivateKey yields a seed that
 * SignUpdateMessage and UpdatePublicKeyOf take back through PrivateKey, and VerifyUpdateSignature
 * checks the result against the public key. Signing and key derivation throw on failure, whereas
 * verification folds every refusal it detects into false. The OpenSSL handles are held by
 * unique_ptr, so early returns and throws release them.
 */
#include "framework/resource/update/update_signature.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "common/errors.h"

namespace ruvo::framework {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Shared by signing and public key derivation, so both refuse a malformed seed in the same way.
// The size test is needed because FromHex accepts any even number of digits, even none.
PKey PrivateKey(std::string_view seedHex) {
  std::string seed;
  if (!FromHex(seedHex, seed) || seed.size() != kKeyBytes) {
    throw ArgumentError("an update private key is 64 hex digits");
  }
  PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(seed.data()),
                                        seed.size()),
           &EVP_PKEY_free);
  if (!key) throw ArgumentError("the update private key is refused");
  return key;
}

}  // namespace

std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Without the unsigned cast a byte of 0x80 or more could be a negative char and index before
    // the table. The byte 0xAF gives digits[10] and digits[15], which is "af".
    const auto b = static_cast<unsigned char>(c);
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

bool FromHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  // Decoding goes into a local string, so the caller's `bytes` stays untouched when a later digit
  // is bad. The pair "3f" becomes 3 * 16 + 15 = 63.
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]);
    const int lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  bytes = std::move(out);
  return true;
}

bool VerifyUpdateSignature(std::string_view publicKeyHex, std::string_view message,
                           std::string_view signatureHex) noexcept {
  std::string key;
  std::string signature;
  if (!FromHex(publicKeyHex, key) || key.size() != kKeyBytes) return false;
  if (!FromHex(signatureHex, signature) || signature.size() != kSignatureBytes) return false;
  PKey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(key.data()),
                                        key.size()),
            &EVP_PKEY_free);
  MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!pkey || !ctx) return false;
  // Ed25519 does its own hashing, so no digest may be named here, and OpenSSL offers it only
  // through the one-shot EVP_DigestVerify, not through update calls.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  // OpenSSL returns 0 for a wrong signature and may return a negative value for other errors, so
  // only a comparison with 1 keeps an error from counting as success.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

std::string SignUpdateMessage(std::string_view seedHex, std::string_view message) {
  PKey key = PrivateKey(seedHex);
  MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char signature[kSignatureBytes];
  // `length` goes in as the room in the buffer and comes back as the number of bytes written,
  // which is what ToHex then gets.
  std::size_t length = sizeof signature;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    throw InvalidOperationError("the version list can not be signed");
  }
  return ToHex(std::string_view(reinterpret_cast<const char*>(signature), length));
}

std::string UpdatePublicKeyOf(std::string_view seedHex) {
  PKey key = PrivateKey(seedHex);
  unsigned char raw[kKeyBytes];
  std::size_t length = sizeof raw;
  if (EVP_PKEY_get_raw_public_key(key.get(), raw, &length) != 1) {
    throw InvalidOperationError("the public key can not be derived");
  }
  return ToHex(std::string_view(reinterpret_cast<const char*>(raw), length));
}

// Any 32 bytes form an Ed25519 seed, so random bytes need no further shaping. The 64 digits
// returned are what PrivateKey expects.
std::string NewUpdatePrivateKey() {
  unsigned char seed[kKeyBytes];
  if (RAND_bytes(seed, sizeof seed) != 1) throw InvalidOperationError("no random bytes for a key");
  return ToHex(std::string_view(reinterpret_cast<const char*>(seed), sizeof seed));
}

}  // namespace ruvo::framework
