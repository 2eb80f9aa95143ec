#pragma once
// A UI element showing a line or block of text. Headless: the text is kept, never laid out.
#include <string>

#include "engine/ui/graphic.h"

namespace ruvo::engine {

class ComponentRegistry;

/// Where text sits inside its rectangle.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

/// The style of a font.
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Text : public Graphic {
 public:
  /// A text element in dark grey, the usual colour of UI text.
  Text();
  ~Text() override;

  /// The shown text.
  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  /// The font's name; empty for the default font.
  const std::string& FontName() const { return font_; }
  void SetFontName(std::string name) { font_ = std::move(name); }
  /// Size of the font in points; 14 by default.
  int FontSize() const { return font_size_; }
  /// Sets the size; a negative size raises ArgumentOutOfRangeError.
  void SetFontSize(int size);
  /// The font's style; Normal by default.
  FontStyle GetFontStyle() const { return font_style_; }
  void SetFontStyle(FontStyle style) { font_style_ = style; }
  /// Placement of the text in the rectangle; UpperLeft by default.
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
  /// Line height as a multiple of the font's; 1 by default.
  float LineSpacing() const { return line_spacing_; }
  void SetLineSpacing(float spacing) { line_spacing_ = spacing; }
  /// True when markup tags in the text are interpreted; true by default.
  bool SupportRichText() const { return support_rich_text_; }
  void SetSupportRichText(bool value) { support_rich_text_ = value; }

  /// Adds the type and its prefab fields to `registry`.
  static void Register(ComponentRegistry& registry);

 private:
  std::string text_;
  std::string font_;
  int font_size_ = 14;
  FontStyle font_style_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float line_spacing_ = 1.0f;
  bool support_rich_text_ = true;
};

}  // namespace ruvo::engine
