// Text in a rectangle on a printed page (DrawTextA's rules, measured with the page's fonts) and the
// device capabilities of DCs.
#include <algorithm>
#include <vector>

#include "win/printing.h"
#include "win/printing_internal.h"
#include "win/window.h"

namespace win::detail_print {
namespace {

// Each '&' is dropped and the next character is kept as it is, so "&&" gives "&" and "&File" gives
// "File". A trailing '&' stays.
std::string StripPrefixes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

// The advance width of `s` in the font currently set on `cr`.
double Width(cairo_t* cr, const std::string& s) {
  cairo_text_extents_t te;
  cairo_text_extents(cr, s.c_str(), &te);
  return te.x_advance;
}

// The lines of a paragraph wrapped at `width` (a word wider than the line is broken).
void Wrap(cairo_t* cr, const std::string& para, double width, std::vector<std::string>& lines) {
  std::string line;
  size_t i = 0;
  // An empty paragraph still adds one empty line, so blank lines keep their height.
  if (para.empty()) {
    lines.emplace_back();
    return;
  }
  while (i < para.size()) {
    // Words end at single spaces, so two spaces in a row give an empty word.
    size_t end = para.find(' ', i);
    if (end == std::string::npos) end = para.size();
    std::string word = para.substr(i, end - i);
    std::string candidate = line.empty() ? word : line + " " + word;
    // A one-byte word is taken on an empty line even when it is too wide, so the loop always
    // advances.
    if (Width(cr, candidate) <= width || (line.empty() && word.size() <= 1)) {
      line = candidate;
    } else if (line.empty()) {  // the word alone is too wide: break it
      // The longest prefix that fits is kept, then shortened so it never ends inside a UTF-8
      // character.
      size_t n = 1;
      while (n < word.size() && Width(cr, word.substr(0, n + 1)) <= width) ++n;
      while (n < word.size() && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80) --n;  // whole characters
      // At least one byte is taken, so `i` always advances.
      if (n == 0) n = 1;
      lines.push_back(word.substr(0, n));
      // No space is skipped here; the rest of the word goes round the loop as a word of its own.
      i += n;
      continue;
    } else {
      lines.push_back(line);
      line.clear();
      continue;  // the word starts the next line
    }
    // Skips the word and the space that ended it.
    i = end + 1;
  }
  lines.push_back(line);
}

}  // namespace

// Uses the document's context, so DT_CALCRECT works between pages. Save and restore undo the font
// and the clip.
int DrawText(const detail_drawing::DcState& dc, const std::string& raw, RECT* rect, UINT format) {
  cairo_t* cr = DocumentOf(dc);
  if (!cr) return 0;
  cairo_save(cr);
  FontStyle style = UseFont(cr, dc);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  std::string text = (format & DT_NOPREFIX) ? raw : StripPrefixes(raw);
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    // A single line turns newlines into spaces and drops carriage returns.
    std::replace(text.begin(), text.end(), '\n', ' ');
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    lines.push_back(text);
  } else {
    size_t start = 0;
    // The `<=` lets a trailing newline add a final empty line: "a\n" gives "a" and "".
    while (start <= text.size()) {
      size_t nl = text.find('\n', start);
      std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!para.empty() && para.back() == '\r') para.pop_back();
      if (format & DT_WORDBREAK)
        Wrap(cr, para, std::max<LONG>(1, rect->Width()), lines);
      else
        lines.push_back(para);
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  double lineHeight = fe.height;
  // The height is the line count times the line height, rounded, so 3 lines at 48.4 give 145.
  int height = static_cast<int>(lines.size() * lineHeight + 0.5);
  if (format & DT_CALCRECT) {
    double widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, Width(cr, l));
    // Wrapped text of several lines keeps its given right edge; in every other case, right moves
    // to fit the widest line.
    if (!(format & DT_WORDBREAK) || lines.size() == 1) rect->right = rect->left + static_cast<LONG>(widest + 0.5);
    rect->bottom = rect->top + height;
    cairo_restore(cr);
    return height;
  }
  // Measuring is done, but drawing needs an open page.
  if (!PageOf(dc)) {
    cairo_restore(cr);
    return 0;
  }
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle(cr, rect->left, rect->top, rect->Width(), rect->Height());
    cairo_clip(cr);
  }
  double y = rect->top;
  if (format & DT_SINGLELINE) {
    // Vertical centring and bottom alignment apply only to single-line text.
    if (format & DT_VCENTER)
      y = rect->top + (rect->Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      y = rect->bottom - lineHeight;
  }
  for (const std::string& l : lines) {
    // Each line is aligned on its own.
    double w = Width(cr, l), x = rect->left;
    if (format & DT_CENTER)
      x = rect->left + (rect->Width() - w) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - w;
    ShowLine(cr, dc, x, y, l, style);
    y += lineHeight;
  }
  cairo_restore(cr);
  return height;
}

int ScreenCaps(int index) {  // a screen at 96 pixels per inch
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES:
    case PHYSICALWIDTH: return w;
    case VERTRES:
    case PHYSICALHEIGHT: return h;
    // Millimetres at 96 dpi, computed as pixels * 25.4 / 96 in integers, so 1920 gives 508.
    case HORZSIZE: return w * 254 / 960;
    case VERTSIZE: return h * 254 / 960;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
  }
  return 0;
}

}  // namespace win::detail_print
