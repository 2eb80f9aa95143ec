/*
 * Sets a text element's starting colour, guards its font size and describes its fields to the
 * component registry. The fields pair a name with a getter and a setter, so values loaded by name
 * pass through the same checks as direct calls.
 */
#include "engine/ui/text.h"

#include <string>

#include "common/errors.h"
#include "engine/component_registry.h"

namespace ruvo::engine {

// The colour is kept by Graphic, which is fully constructed before this body runs.
Text::Text() { SetColor({0.19607843f, 0.19607843f, 0.19607843f, 1.0f}); }

Text::~Text() = default;

void Text::SetFontSize(int size) {
  // Zero is accepted, and a rejected size leaves the previous one in place.
  if (size < 0) {
    throw ArgumentOutOfRangeError("a font size must be >= 0, got " + std::to_string(size));
  }
  font_size_ = size;
}

void Text::Register(ComponentRegistry& registry) {
  // The builder is a named variable because the shared graphic fields are added to it first and
  // the registry takes it afterwards. A new enumerator needs its own name and value pair in the
  // lists below.
  ComponentTypeBuilder<Text> type("Text");
  Graphic::AddGraphicFields(type)
      .Field("text", &Text::GetText, &Text::SetText)
      .Field("font", &Text::FontName, &Text::SetFontName)
      .Field("fontSize", &Text::FontSize, &Text::SetFontSize)
      .EnumField("fontStyle", &Text::GetFontStyle, &Text::SetFontStyle,
                 {{"Normal", FontStyle::Normal},
                  {"Bold", FontStyle::Bold},
                  {"Italic", FontStyle::Italic},
                  {"BoldAndItalic", FontStyle::BoldAndItalic}})
      .EnumField("alignment", &Text::Alignment, &Text::SetAlignment,
                 {{"UpperLeft", TextAnchor::UpperLeft},
                  {"UpperCenter", TextAnchor::UpperCenter},
                  {"UpperRight", TextAnchor::UpperRight},
                  {"MiddleLeft", TextAnchor::MiddleLeft},
                  {"MiddleCenter", TextAnchor::MiddleCenter},
                  {"MiddleRight", TextAnchor::MiddleRight},
                  {"LowerLeft", TextAnchor::LowerLeft},
                  {"LowerCenter", TextAnchor::LowerCenter},
                  {"LowerRight", TextAnchor::LowerRight}})
      .Field("lineSpacing", &Text::LineSpacing, &Text::SetLineSpacing)
      .Field("supportRichText", &Text::SupportRichText, &Text::SetSupportRichText);
  registry.Add(type);
}

}  // namespace ruvo::engine
