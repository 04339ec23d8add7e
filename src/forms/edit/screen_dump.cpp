// Rendering the screen dump with cairo (A4 portrait, points).
#include "forms/edit/screen_dump.h"

#include <cairo-pdf.h>
#include <cairo.h>

namespace varo::edit {
namespace {

// The A4 page measured in points (595 x 842), with a 50-point margin on every side and 4 points of
// padding inside the cells.
constexpr double kPageW = 595.0, kPageH = 842.0, kMargin = 50.0, kPad = 4.0;
// Body and title font sizes, and a body line height of 13 points.
constexpr double kBody = 10.0, kTitle = 14.0, kLine = 13.0;
constexpr const char* kFace = "Liberation Sans";  // metric-compatible with Arial

double TextWidth(cairo_t* cr, const std::string& s) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // The advance is the distance the pen moves, spacing included, so widths measured this way can
  // be added up along a line.
  return e.x_advance;
}

// Splits a value into lines no wider than `width`: at line breaks, then between words; a word
// wider than the column is cut between characters (never inside a UTF-8 character).
std::vector<std::string> Wrap(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The test is <= so that empty text gives one empty line and a trailing line break gives a last
  // empty line: for "a\n", the pass with start 2 reads an empty paragraph.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Windows line endings leave a '\r' at the end of each paragraph, and it is dropped here.
    if (!para.empty() && para.back() == '\r') para.pop_back();
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t j = para.find(' ', i);
      std::string word = para.substr(i, j == std::string::npos ? std::string::npos : j - i);
      i = j == std::string::npos ? para.size() : j + 1;
      std::string candidate = line.empty() ? word : line + " " + word;
      if (TextWidth(cr, candidate) <= width) {
        line = candidate;
        continue;
      }
      // The word does not fit after the current line, so that line is finished and the word starts
      // a new one.
      if (!line.empty()) lines.push_back(line), line.clear();
      // A single character wider than the column is left as it is, because there is nothing left
      // to cut.
      while (TextWidth(cr, word) > width && word.size() > 1) {
        size_t cut = word.size();
        while (cut > 1 && TextWidth(cr, word.substr(0, cut)) > width) {
          --cut;
          while (cut > 1 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
        }
        lines.push_back(word.substr(0, cut));
        word = word.substr(cut);
      }
      // What is left of a long word starts the next line, and later words may still join it.
      line = word;
    }
    // Each paragraph gives at least one line, so blank lines in a value keep their height.
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

int RenderScreenDump(const std::string& path, const std::string& title, const std::vector<ScreenDumpRow>& rows) {
  // A surface that fails still has to be destroyed, so the status is checked before any drawing
  // starts.
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageW, kPageH);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return 0;
  }
  cairo_t* cr = cairo_create(surface);
  const double left = kMargin, right = kPageW - kMargin, bottom = kPageH - kMargin;
  // The names take the left third: (545 - 50) / 3 = 165, so the split is at 215.
  const double split = left + (right - left) / 3.0;
  int pages = 1;
  double y = kMargin;

  // Title, centred.
  cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, kTitle);
  cairo_move_to(cr, (kPageW - TextWidth(cr, title)) / 2.0, y + kTitle);
  cairo_show_text(cr, title.c_str());
  // After the title come two empty lines' worth of space before the first rule.
  y += kTitle + 2 * kLine;

  cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kBody);
  cairo_set_line_width(cr, 0.5);
  auto rule = [&](double at) {
    cairo_move_to(cr, left, at);
    cairo_line_to(cr, right, at);
    cairo_stroke(cr);
  };
  auto column = [&](double from, double to) {
    cairo_move_to(cr, split, from);
    cairo_line_to(cr, split, to);
    cairo_stroke(cr);
  };
  auto newPage = [&] {
    cairo_show_page(cr);
    ++pages;
    y = kMargin;
    // Each continued page opens with a rule at its top margin.
    rule(y);
  };
  rule(y);
  for (const ScreenDumpRow& row : rows) {
    // Values wrap in the right column less padding on both sides: 545 - 215 - 8 = 322 points.
    const std::vector<std::string> lines = Wrap(cr, row.value, right - split - 2 * kPad);
    // A row that fits on a fresh page never starts at the bottom of this one.
    const double height = static_cast<double>(lines.size()) * kLine + kPad;
    // The page body is 742 points (792 - 50). A taller row still splits across pages. The test y >
    // kMargin keeps an already fresh page from being skipped.
    if (y + height > bottom && height <= bottom - kMargin && y > kMargin) newPage();
    double top = y;
    // The name is right-aligned to end 4 points left of the split, with its baseline 2 points
    // above the foot of the first line. It appears only on the row's first page.
    cairo_move_to(cr, split - kPad - TextWidth(cr, row.name), y + kLine - 2);
    cairo_show_text(cr, row.name.c_str());
    for (const std::string& line : lines) {
      // A row that overflows closes its vertical line on this page, then goes on after the top
      // rule of the next.
      if (y + kLine > bottom) {
        column(top, y);
        newPage();
        top = y;
      }
      cairo_move_to(cr, split + kPad, y + kLine - 2);
      cairo_show_text(cr, line.c_str());
      y += kLine;
    }
    y += kPad;
    column(top, y);
    rule(y);
  }
  // The last page is emitted even when there are no rows, so the title page always exists.
  cairo_show_page(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Write errors can show up only while the file is finished, so the surface status is read after
  // finishing.
  cairo_surface_finish(surface);
  const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok && finished ? pages : 0;
}

}  // namespace varo::edit
