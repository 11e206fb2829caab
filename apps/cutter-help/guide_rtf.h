// The user guide (a small, regular subset of HTML: headings, paragraphs,
// lists, bold, italic, code and named anchors) as RTF, for the Windows help
// viewer's rich edit control.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace cutter::win32 {

struct Guide {
  std::string title;  // the <title>
  std::string rtf;
  // Each named anchor and the position of the text that follows it, counted
  // in the control's characters (UTF-16 units; a paragraph end is one).
  std::map<std::string, long> anchors;
};

// utf8: the guide's text. Tags outside the subset are left out, their text
// kept; character references (&amp; &#233; &#xE9; ...) are decoded.
Guide GuideToRtf(std::string_view utf8);

}  // namespace cutter::win32
