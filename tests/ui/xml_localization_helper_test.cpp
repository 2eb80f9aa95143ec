// The XML dictionary parser: the current language's strings only, skipped elements, the first
// refused key stopping the parse, and faulty documents.
#include "ui/xml_localization_helper.h"

#include <string>

#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

using framework::Language;
using framework::LogLevel;

class XmlLocalizationHelperTest : public UiFixture {
 protected:
  // Calls the helper directly with the fixture's localization object. Only the last test goes
  // through the service's own ParseData.
  bool Parse(const std::string& xml) { return helper_.ParseData(*localization_, xml); }
  Ruvo::XmlLocalizationHelper helper_;
};

// Besides two languages, this holds things the parser must pass over without failing: a comment,
// an unknown element at each level, loose text and a dictionary without a Language attribute.
constexpr const char* kTwoLanguages = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dictionaries>
  <!-- a comment -->
  <Dictionary Language="ChineseSimplified">
    <String Key="ConfirmButton" Value="确定" />
    <String Key="OnlyChinese" Value="中文" />
  </Dictionary>
  <Note>ignored</Note>
  <Dictionary Language="English">
    <String Key="ConfirmButton" Value="OK" />
    <Other Key="Skipped" Value="x" />
    text between
    <String Key="Tips" Value="{0} of {1}" />
  </Dictionary>
  <Dictionary><String Key="NoLanguage" Value="x" /></Dictionary>
</Dictionaries>)";

// The fixture's language is English at this point, so the second dictionary is the one that
// counts.
TEST_F(XmlLocalizationHelperTest, AddsOnlyTheCurrentLanguagesStrings) {
  EXPECT_TRUE(Parse(kTwoLanguages));
  // ConfirmButton and Tips; the Other element is not counted.
  EXPECT_EQ(localization_->Count(), 2);
  EXPECT_EQ(localization_->GetString("ConfirmButton"), "OK");
  // The placeholders {0} and {1} are filled from the arguments in order, 3 and then 7.
  EXPECT_EQ(localization_->GetString("Tips", 3, 7), "3 of 7");
  EXPECT_FALSE(localization_->HasRawString("OnlyChinese"));
  EXPECT_FALSE(localization_->HasRawString("Skipped"));
  EXPECT_FALSE(localization_->HasRawString("NoLanguage"));

  // ConfirmButton occurs in both dictionaries. If it stayed, the second parse would meet a
  // duplicate key and stop.
  localization_->RemoveAllRawStrings();
  localization_->SetLanguage(Language::ChineseSimplified);
  EXPECT_TRUE(Parse(kTwoLanguages));
  EXPECT_EQ(localization_->GetString("ConfirmButton"), "确定");
  EXPECT_EQ(localization_->Count(), 2);
}

TEST_F(XmlLocalizationHelperTest, ALanguageWithoutDictionaryAddsNothingAndSucceeds) {
  localization_->SetLanguage(Language::Korean);
  // Finding no matching dictionary counts as success, unlike a refused key or a faulty document.
  EXPECT_TRUE(Parse(kTwoLanguages));
  EXPECT_EQ(localization_->Count(), 0);
}

// The XML itself is well formed, so the failure comes from the repeated key alone. A and B are
// added, the second A is refused, and C is never reached.
TEST_F(XmlLocalizationHelperTest, TheFirstRefusedKeyStopsTheParseAndKeepsWhatCameBefore) {
  const std::string xml = R"(<Dictionaries><Dictionary Language="English">
      <String Key="A" Value="1" /><String Key="B" Value="2" />
      <String Key="A" Value="again" /><String Key="C" Value="3" />
    </Dictionary></Dictionaries>)";
  EXPECT_FALSE(Parse(xml));
  EXPECT_TRUE(log_.Has(LogLevel::Warning,
                       "Can not add raw string with key 'A' which may be invalid or duplicate."));
  // The first value stays; the duplicate does not overwrite it.
  EXPECT_EQ(localization_->GetString("A"), "1");
  EXPECT_TRUE(localization_->HasRawString("B"));
  EXPECT_FALSE(localization_->HasRawString("C"));
}

TEST_F(XmlLocalizationHelperTest, FaultyDocumentsFailWithTheExceptionWarning) {
  // The reason is a fragment expected in the warning, so each case must fail for its own cause: an
  // element left open, an empty document, a wrong root name, a missing Key and a missing Value.
  struct Case {
    const char* xml;
    const char* reason;
  };
  for (const Case& c : {
           Case{"<Dictionaries><Dictionary Language=\"English\">", "offset"},
           Case{"", "No document element"},
           Case{"<Strings><Dictionary Language=\"English\" /></Strings>", "Dictionaries"},
           Case{"<Dictionaries><Dictionary Language=\"English\"><String Value=\"v\" />"
                "</Dictionary></Dictionaries>",
                "'Key'"},
           Case{"<Dictionaries><Dictionary Language=\"English\"><String Key=\"k\" />"
                "</Dictionary></Dictionaries>",
                "'Value'"},
       }) {
    // Without this, warnings from an earlier case could satisfy the checks of the next one.
    log_.Clear();
    EXPECT_FALSE(Parse(c.xml)) << c.xml;
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Can not parse dictionary data with exception '"))
        << c.xml;
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, c.reason)) << c.xml;
  }
  // The same localization object serves all the cases, so this one check shows that none of them
  // left a string behind.
  EXPECT_EQ(localization_->Count(), 0);
}

TEST_F(XmlLocalizationHelperTest, PlugsIntoTheLocalizationService) {
  // The service takes ownership of a new helper here, so the fixture's helper_ plays no part in
  // this test.
  localization_->SetLocalizationHelper(std::make_unique<Ruvo::XmlLocalizationHelper>());
  EXPECT_TRUE(localization_->ParseData(kTwoLanguages));
  EXPECT_EQ(localization_->GetString("ConfirmButton"), "OK");
}

}  // namespace
}  // namespace ruvo::testing
