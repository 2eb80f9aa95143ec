#pragma once
// Ed25519 signatures of version lists, through OpenSSL. Keys travel as hex text: a public key is
// 32 bytes (64 hex digits), a private key its 32-byte seed, a signature 64 bytes.
#include <string>
#include <string_view>

namespace ruvo::framework {

/// True when `signatureHex` is a valid signature of `message` by `publicKeyHex`; false for a
/// malformed key or signature too. Never throws.
bool VerifyUpdateSignature(std::string_view publicKeyHex, std::string_view message,
                           std::string_view signatureHex) noexcept;
/// The signature of `message` by the private key `seedHex`, as hex; a malformed key is an
/// ArgumentError.
std::string SignUpdateMessage(std::string_view seedHex, std::string_view message);
/// The public key of the private key `seedHex`, as hex; a malformed key is an ArgumentError.
std::string UpdatePublicKeyOf(std::string_view seedHex);
/// A new random private key, as hex.
std::string NewUpdatePrivateKey();

/// Lower-case hex of `bytes`.
std::string ToHex(std::string_view bytes);
/// The bytes of lower- or upper-case hex text; false for odd length or a non-hex digit.
bool FromHex(std::string_view hex, std::string& bytes);

}  // namespace ruvo::framework
