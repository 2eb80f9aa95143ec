#pragma once
// The cipher of script files and the cipher and digest operations offered to scripts.
//
// Script-file operations take their array as an in/out argument: where data passes through
// unchanged (plain data, data already enciphered) the argument is returned untouched; otherwise
// the result replaces its content. Either way a reference to the argument is returned. On an
// error the argument is left as it was.
#include <string>

#include "core/bytes.h"

namespace Ruvo {

class Crypt {
 public:
  Crypt() = delete;

  /// Header tag of an enciphered script file; scripts may assign it.
  constinit static inline std::string LuaHeadName{"_quorvel_"};

  /// Password text for the scripts' own messages; starts as the build's cipher password.
  static const std::string& NetMsgPassWord();
  /// Replaces the message password.
  static void SetNetMsgPassWord(const std::string& value);
  /// Key text of both script ciphers; starts as the build's cipher password.
  static const std::string& ABPassWord();
  /// Replaces the script cipher key; later script files are read with it.
  static void SetABPassWord(const std::string& value);

  /// AES-ECB/PKCS#7 of the ASCII bytes of `Data` (non-ASCII characters become "?").
  static Bytes AESEncrypt(const std::string& Data, const std::string& password);
  /// AES-ECB/PKCS#7 of `toEncryptArray`, keyed with the ASCII bytes of `password` (16, 24 or 32).
  static Bytes AESEncrypt(const Bytes& toEncryptArray, const std::string& password);
  /// Inverse of AESEncrypt; CryptographicError on a partial block or bad padding.
  static Bytes AESDecrypt(const Bytes& toEncryptArray, const std::string& password);

  /// MD5 of the UTF-8 bytes of `text` as 32 upper-case hexadecimal digits.
  static std::string EnMD5(const std::string& text);

  /// Tag + AES of `bytes` with ABPassWord, unless `bytes` already starts with the tag.
  static Bytes& EncryptLuaScripts(Bytes& bytes);
  /// Plain content of a tagged AES script file; untagged data passes through.
  static Bytes& DecryptLuaScripts(Bytes& bytes);
  /// Tag + XOR of `bytes` with ABPassWord, unless `bytes` already starts with the tag.
  static Bytes& EncryptLuaScripts2(Bytes& bytes);
  /// Plain content of a tagged XOR script file; untagged data passes through.
  static Bytes& DecryptLuaScripts2(Bytes& bytes);

  /// ASCII text through EncryptLuaScripts2, back as ASCII text.
  static std::string EncryptLuaScriptsStr(const std::string& text);
  /// ASCII text through DecryptLuaScripts2, back as ASCII text.
  static std::string DecryptLuaScriptsStr(const std::string& text);

  /// XORs `data` in place with the repeated ASCII bytes of `secretKey`; returns `data`.
  /// An empty key with non-empty data is an ArgumentOutOfRangeError.
  static Bytes& TextEncrypt2(Bytes& data, const std::string& secretKey);
  /// Same as TextEncrypt2 (XOR is its own inverse).
  static Bytes& TextDecrypt2(Bytes& data, const std::string& secretKey);
};

}  // namespace Ruvo
