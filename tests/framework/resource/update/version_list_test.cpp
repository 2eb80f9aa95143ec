// The version list's own checks: signature, caps, names, and the compressed form's bounds.
#include "framework/resource/update/version_list.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "framework/resource/update/update_signature.h"

namespace ruvo::framework {
namespace {

// The key pair is made once and shared by the tests of this file. kPublic is computed from kKey,
// so kKey has to stay above it: objects at namespace scope in one file are initialised in the
// order of their definitions.
const std::string kKey = NewUpdatePrivateKey();
const std::string kPublic = UpdatePublicKeyOf(kKey);

// Builds a list with a single entry whose hash is that of "abc" and whose default length, 3,
// agrees with that text. A test can then spoil one field and know that the rest of the entry is
// valid.
VersionList One(std::string name, std::int64_t length = 3) {
  VersionList list;
  list.internalResourceVersion = 7;
  list.resources.push_back({std::move(name), length, Sha256Hex("abc")});
  return list;
}

// Turns a refusal into its message so that a test can look for the reason; "" means that the list
// was accepted. Only FormatError is caught, so another kind of exception escapes and fails the
// test.
std::string ErrorOf(const std::string& file, const VersionListLimits& limits = {}) {
  try {
    ParseVersionList(file, kPublic, limits);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "";
}

TEST(VersionListTest, ASignedListReadsBackAndAnyChangedByteIsRefused) {
  const std::string file = WriteVersionList(One("Lua/main.dat"), kKey);
  const VersionList list = ParseVersionList(file, kPublic);
  EXPECT_EQ(list.internalResourceVersion, 7);
  ASSERT_EQ(list.resources.size(), 1u);
  EXPECT_EQ(list.resources[0].name, "Lua/main.dat");
  EXPECT_EQ(list.resources[0].sha256, Sha256Hex("abc"));
  // Changes one byte near the end, in the middle and near the start. XOR with 0x01 flips the
  // lowest bit, so the byte is sure to differ from what was signed.
  for (std::size_t at : {file.size() - 5, file.size() / 2, std::size_t{25}}) {
    std::string changed = file;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_NE(ErrorOf(changed), "") << at;
  }
  EXPECT_NE(ErrorOf(file + " "), "");
  EXPECT_NE(ErrorOf(file.substr(0, file.size() - 1)), "");
}

TEST(VersionListTest, NamesThatLeaveTheFolderAndOutOfRangeEntriesAreRefused) {
  struct Case {
    VersionList list;
    const char* message;
  };
  // These three need more than a bad name or length: the same entry twice, "a" as both a file and
  // the parent folder of "a/b", and a hash of the right 64 characters in which 'G' is no
  // hexadecimal digit.
  VersionList twice = One("a");
  twice.resources.push_back(twice.resources[0]);
  VersionList folder = One("a");
  folder.resources.push_back({"a/b", 3, Sha256Hex("abc")});
  VersionList badHash = One("a");
  badHash.resources[0].sha256 = std::string(64, 'G');
  const Case cases[] = {
      {One("../x"), "'..'"},        {One("a/../../x"), "'..'"},   {One("/etc/passwd"), "absolute"},
      {One("C:/x"), "drive"},       {One("a\\b"), "backslash"},  {One(""), "empty"},
      {One("a\nb"), "control"},     {One("a/./b"), "'.'"},        {One("a", -1), "length"},
      {One("a", std::int64_t{1} << 40), "length"},                {twice, "twice"},
      {folder, "also a folder"},    {badHash, "SHA-256"},
  };
  // Each bad list is signed with the right key, so its signature holds and the refusal has to come
  // from the checks on the entries. This relies on WriteVersionList writing such lists without
  // complaint.
  for (const Case& c : cases) {
    const std::string error = ErrorOf(WriteVersionList(c.list, kKey));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  VersionListLimits small;
  small.maxResources = 1;
  VersionList two = One("a");
  two.resources.push_back({"b", 3, Sha256Hex("abc")});
  EXPECT_NE(ErrorOf(WriteVersionList(two, kKey), small).find("more than 1"), std::string::npos);
  // Going back to the default limits first leaves the total as the only one that can be exceeded:
  // two entries of 3 bytes add up to 6, over the 5 set here.
  small = {};
  small.maxTotalBytes = 5;
  EXPECT_NE(ErrorOf(WriteVersionList(two, kKey), small).find("add up"), std::string::npos);
}

TEST(VersionListTest, CompressedListsInflateToExactlyTheDeclaredLength) {
  const std::string file = WriteVersionList(One("a"), kKey);
  const std::string zip = CompressVersionList(file);
  EXPECT_EQ(DecompressVersionList(zip, static_cast<std::int64_t>(file.size())), file);
  // One byte below and one above the real length both throw, so the declared length has to match
  // exactly and is not merely an upper bound.
  EXPECT_THROW(DecompressVersionList(zip, static_cast<std::int64_t>(file.size()) - 1), FormatError);
  EXPECT_THROW(DecompressVersionList(zip, static_cast<std::int64_t>(file.size()) + 1), FormatError);
  EXPECT_THROW(DecompressVersionList(zip.substr(0, zip.size() / 2), 10), FormatError);
  // The stream itself is whole and inflates to the declared length here; the extra byte after its
  // end is reason enough to refuse it.
  EXPECT_THROW(DecompressVersionList(zip + "x", static_cast<std::int64_t>(file.size())), FormatError);
  EXPECT_THROW(DecompressVersionList("not zlib at all", 10), FormatError);
  const VersionListPin pin = PinOf(file, zip);
  EXPECT_EQ(pin.length, static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(pin.zipLength, static_cast<std::int32_t>(zip.size()));
  EXPECT_EQ(HashCodeOf("123456789"), static_cast<std::int32_t>(0xCBF43926u));  // CRC-32 check value
}

TEST(VersionListTest, SignaturesNeedTheMatchingKey) {
  const std::string other = NewUpdatePrivateKey();
  const std::string signature = SignUpdateMessage(kKey, "message");
  EXPECT_TRUE(VerifyUpdateSignature(kPublic, "message", signature));
  EXPECT_FALSE(VerifyUpdateSignature(UpdatePublicKeyOf(other), "message", signature));
  EXPECT_FALSE(VerifyUpdateSignature(kPublic, "messagE", signature));
  // Verifying answers false for a malformed key or a shortened signature, while signing with a
  // malformed private key throws. Callers of the two need different handling.
  EXPECT_FALSE(VerifyUpdateSignature("zz", "message", signature));
  EXPECT_FALSE(VerifyUpdateSignature(kPublic, "message", signature.substr(2)));
  EXPECT_THROW(SignUpdateMessage("abcd", "m"), ArgumentError);
}

}  // namespace
}  // namespace ruvo::framework
