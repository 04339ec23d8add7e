// Printer DCs: the document is drawn with cairo into a PDF, page by page, then spooled to the
// queue with `lp` (no shell) or kept in a file.
//
//   1. jobs and fonts   2. the DC and the document   3. drawing (text layout: printing_text.cpp)
#include "win/printing.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "sys/process.h"
#include "win/common_dialogs_file.h"
#include "win/drawing_internal.h"
#include "win/printing_internal.h"
#include "win/window_internal.h"

namespace win {
namespace detail_print {

// ---- 1. Jobs and fonts -----------------------------------------------------------------------
constexpr double kDpi = 300;

// One printer DC's job, owned by Jobs() and reached from the DC's state through DcState::printer.
// `surface` and `cr` exist only from StartDocA until EndDoc, AbortDoc or Release. `inPage` holds
// between StartPage and EndPage, and the drawing calls draw only while it is set.
struct PrintJob {
  std::string driver, device;
  bool toFile = false;
  int copies = 1;
  // CreateDCA sets these from the paper size at kDpi. For example, A4's 210 mm gives 210 / 25.4 *
  // 300 ≈ 2480.3 pixels.
  double width = 0, height = 0;  // device pixels
  std::string path;              // the PDF being written
  bool keep = false;             // the PDF stays (a file the user named) or goes to the queue
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool inPage = false;
  int pages = 0;
  // Erasing the job from Jobs() runs this, so an open PDF surface is still finished and released.
  ~PrintJob() { Close(); }
  // The context is destroyed before its surface, and finishing the surface writes the rest of the
  // PDF. Each pointer is nulled, so a second call does nothing.
  void Close() {
    if (cr) cairo_destroy(cr), cr = nullptr;
    if (surface) cairo_surface_finish(surface), cairo_surface_destroy(surface), surface = nullptr;
  }
};

// Owns every PrintJob, keyed by its own address so that Release can erase it from the raw pointer
// the DC keeps. It is a function-local static, built on first use.
std::map<PrintJob*, std::unique_ptr<PrintJob>>& Jobs() {
  static std::map<PrintJob*, std::unique_ptr<PrintJob>> jobs;
  return jobs;
}

// Empty unless SetPrintSpooler filled it; while it is empty, EndDoc uses DefaultSpool.
std::function<bool(const std::string&, const std::string&, int)>& Spooler() {
  static std::function<bool(const std::string&, const std::string&, int)> spooler;
  return spooler;
}

// Runs lp from an argument list and waits for it to exit. Queue "office" with 2 copies gives `-d
// office -n 2 -- <pdf>`, and an empty queue leaves out -d. Copies below 1 become 1, and `--` keeps
// a path that starts with '-' from being read as an option.
bool DefaultSpool(const std::string& queue, const std::string& pdf, int copies) {
  std::vector<std::string> args;
  if (!queue.empty()) args = {"-d", queue};
  args.insert(args.end(), {"-n", std::to_string(std::max(1, copies)), "--", pdf});
  varo::sys::ProcessResult r = varo::sys::StartProcess("lp", args, varo::sys::WaitMode::UntilExit);
  return r.started && r.exitCode == 0;
}

// The classic faces drawn with metric-compatible ones.
std::string Face(const std::string& face) {
  // Names are compared in lower case, and an empty face maps to the sans face.
  std::string f = detail::Lower(face);
  if (f.empty() || f == "ms sans serif" || f == "arial" || f == "helv" || f == "tahoma" || f == "ms shell dlg" ||
      f == "system")
    return "Liberation Sans";
  if (f == "times new roman" || f == "tms rmn" || f == "ms serif") return "Liberation Serif";
  if (f == "courier new" || f == "courier" || f == "fixedsys") return "Liberation Mono";
  // Any other face goes to cairo unchanged, with its original case.
  return face;
}

// Selects the DC's font on `cr`. With no font, or when GetObjectA fails, 10 points are used: 10 *
// 300 / 72 ≈ 41.7, stored as -41 because LONG truncates.
FontStyle UseFont(cairo_t* cr, const detail_drawing::DcState& dc) {
  LOGFONTA lf;
  bool have = dc.font && GetObjectA(dc.font, sizeof lf, &lf);
  if (!have) {
    lf = LOGFONTA{};
    lf.lfHeight = -static_cast<LONG>(10 * kDpi / 72);
  }
  // A negative height is used as the size as it stands, a positive one is scaled by 0.82, and zero
  // falls back to 10 points. For example, lfHeight -50 gives 50 and lfHeight 50 gives 41.
  double size = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight * 0.82 : 10 * kDpi / 72;
  cairo_select_font_face(cr, Face(lf.lfFaceName).c_str(),
                         lf.lfItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         lf.lfWeight >= FW_BOLD ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  // Underline and strike-out are not cairo font settings, so they are returned for ShowLine to
  // draw as lines.
  return FontStyle{lf.lfUnderline != 0, lf.lfStrikeOut != 0};
}

void SetColor(cairo_t* cr, COLORREF c) {
  // COLORREF holds red in the low byte, then green, then blue, so 0x0000FF gives (1, 0, 0).
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// Null outside StartPage/EndPage and for window DCs, so the drawing calls return false and draw
// nothing.
cairo_t* PageOf(const detail_drawing::DcState& dc) {
  return dc.printer && dc.printer->inPage ? dc.printer->cr : nullptr;
}

// Non-null from StartDocA on, even between pages, so text can be measured without an open page.
cairo_t* DocumentOf(const detail_drawing::DcState& dc) { return dc.printer ? dc.printer->cr : nullptr; }

}  // namespace detail_print

using detail_print::PrintJob;

// ---- 2. The DC and the document --------------------------------------------------------------

HDC CreateDCA(const char* driver, const char* device, const char* output, const DEVMODEA* mode) {
  // The driver name is matched in lower case, and any other driver returns 0 without making a job.
  std::string drv = driver ? detail::Lower(driver) : "";
  if (drv != "lp" && drv != "pdf") return 0;
  auto job = std::make_unique<PrintJob>();
  job->driver = drv;
  job->device = device ? device : "";
  // The pdf driver always writes a file; the lp driver does so only when the output is "FILE:".
  job->toFile = drv == "pdf" || (output && std::string(output) == "FILE:");
  // The default is A4 portrait in millimetres, and a paper size the switch does not list keeps it.
  double wmm = 210, hmm = 297;
  if (mode) {
    switch (mode->dmPaperSize) {
      case DMPAPER_LETTER: wmm = 215.9, hmm = 279.4; break;
      case DMPAPER_LEGAL: wmm = 215.9, hmm = 355.6; break;
      case DMPAPER_A3: wmm = 297, hmm = 420; break;
      case DMPAPER_A5: wmm = 148, hmm = 210; break;
    }
    if (mode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(wmm, hmm);
    // Copies count only when DM_COPIES is set and the value is positive, and they are capped at
    // 999.
    if ((mode->dmFields & DM_COPIES) && mode->dmCopies > 0) job->copies = std::min<int>(mode->dmCopies, 999);
  }
  // For example, Letter gives 215.9 / 25.4 * 300 = 2550 by 279.4 / 25.4 * 300 = 3300 pixels.
  job->width = wmm / 25.4 * detail_print::kDpi;
  job->height = hmm / 25.4 * detail_print::kDpi;
  detail_drawing::DcState state;
  state.printer = job.get();
  // The key is taken before the move, since `job` is empty afterwards.
  PrintJob* key = job.get();
  detail_print::Jobs()[key] = std::move(job);
  // The DC keeps only a raw pointer; Jobs() keeps ownership until Release.
  return detail_drawing::NewDc(std::move(state));
}

namespace {
// Null for an unknown handle and for a DC that has no printer job.
PrintJob* JobOf(HDC dc) {
  detail_drawing::DcState* s = detail_drawing::FindDc(dc);
  return s ? s->printer : nullptr;
}

// Closing first finishes and releases the PDF before a temporary one is removed. A kept file
// stays, and clearing the path makes a later Drop remove nothing.
void Drop(PrintJob* job) {
  job->Close();
  if (!job->keep && !job->path.empty()) std::remove(job->path.c_str());
  job->path.clear();
}
}  // namespace

int StartDocA(HDC dc, const DOCINFOA* doc) {
  PrintJob* job = JobOf(dc);
  // A second StartDocA is refused while a document is open.
  if (!job || job->surface) return SP_ERROR;
  std::string output = doc && doc->lpszOutput ? doc->lpszOutput : "";
  // Only print-to-file without an lpszOutput asks the user; a named lpszOutput keeps the PDF
  // without a dialog, whatever the driver.
  if (output.empty() && job->toFile) {  // the user names the file
    char file[4096] = "";
    OPENFILENAMEA ofn;
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    // The filter is pairs of a description and a pattern, each ended by a NUL, and the literal's
    // own final NUL closes the list.
    ofn.lpstrFilter = "PDF files (*.pdf)\0*.pdf\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Print to File";
    ofn.lpstrDefExt = "pdf";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    // After a cancel the job has no surface, so StartDocA may be called again.
    if (!GetSaveFileNameA(&ofn)) return SP_USERABORT;
    output = file;
  }
  if (!output.empty()) {
    job->path = output;
    job->keep = true;
  } else {
    // The temporary file goes in TMPDIR when that is set and non-empty, otherwise in /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/varo-print-XXXXXX.pdf";
    // mkstemps rewrites the name in place, so it needs a writable, NUL-terminated buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    // The six X's are replaced, and the 4-character ".pdf" suffix is kept.
    int fd = mkstemps(buf.data(), 4);  // created 0600: the document may hold private data
    if (fd < 0) return SP_ERROR;
    // Only the name is needed here, because cairo opens the path itself.
    close(fd);
    job->path = buf.data();
    job->keep = false;
  }
  // cairo takes the page size in points, so the A4 width of 2480.3 pixels becomes 2480.3 * 72 /
  // 300 ≈ 595.3.
  job->surface = cairo_pdf_surface_create(job->path.c_str(), job->width * 72 / detail_print::kDpi,
                                          job->height * 72 / detail_print::kDpi);
  // A failed surface still has to be destroyed. Drop does that and removes a temporary file.
  if (cairo_surface_status(job->surface) != CAIRO_STATUS_SUCCESS) {
    Drop(job);
    return SP_ERROR;
  }
  if (doc && doc->lpszDocName) cairo_pdf_surface_set_metadata(job->surface, CAIRO_PDF_METADATA_TITLE, doc->lpszDocName);
  job->cr = cairo_create(job->surface);
  // The inverse of the size conversion: from here on, all drawing uses device pixels at 300 per
  // inch.
  cairo_scale(job->cr, 72 / detail_print::kDpi, 72 / detail_print::kDpi);
  job->pages = 0;
  return 1;
}

int StartPage(HDC dc) {
  PrintJob* job = JobOf(dc);
  // StartDocA must come first, and pages do not nest.
  if (!job || !job->cr || job->inPage) return SP_ERROR;
  job->inPage = true;
  return 1;
}

int EndPage(HDC dc) {
  PrintJob* job = JobOf(dc);
  if (!job || !job->inPage) return SP_ERROR;
  // Emits the page; the next StartPage draws on a fresh one.
  cairo_show_page(job->cr);
  job->inPage = false;
  ++job->pages;
  return 1;
}

// Ends an open page, finishes the PDF, and passes a temporary file to the spooler. That file is
// removed afterwards whether or not spooling succeeded.
int EndDoc(HDC dc) {
  PrintJob* job = JobOf(dc);
  if (!job || !job->surface) return SP_ERROR;
  if (job->inPage) EndPage(dc);
  // The status is read before Close, which destroys the surface.
  cairo_status_t status = cairo_surface_status(job->surface);
  job->Close();
  bool ok = status == CAIRO_STATUS_SUCCESS;
  // A kept file is not spooled, so its result is only cairo's status.
  if (ok && !job->keep) {
    auto& spool = detail_print::Spooler();
    ok = spool ? spool(job->device, job->path, job->copies)
               : detail_print::DefaultSpool(job->device, job->path, job->copies);
  }
  Drop(job);
  return ok ? 1 : SP_ERROR;
}

// Returns 1 for any printer DC, including one with no document open, where Drop has nothing left
// to close.
int AbortDoc(HDC dc) {
  PrintJob* job = JobOf(dc);
  if (!job) return SP_ERROR;
  job->inPage = false;
  job->keep = false;  // nothing of an aborted document stays
  Drop(job);
  return 1;
}

int GetDeviceCaps(HDC dc, int index) {
  detail_drawing::DcState* s = detail_drawing::FindDc(dc);
  if (!s) return 0;
  PrintJob* job = s->printer;
  // A DC without a printer job answers as the screen.
  if (!job) return detail_print::ScreenCaps(index);
  // The PDF page has no unprintable margin: the printable area is the whole sheet.
  switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES:
    // Values are rounded to the nearest pixel, so 2480.3 gives 2480.
    case PHYSICALWIDTH: return static_cast<int>(job->width + 0.5);
    case VERTRES:
    case PHYSICALHEIGHT: return static_cast<int>(job->height + 0.5);
    // Millimetres from pixels: 2480.3 * 25.4 / 300 gives 210 for A4.
    case HORZSIZE: return static_cast<int>(job->width * 25.4 / detail_print::kDpi + 0.5);
    case VERTSIZE: return static_cast<int>(job->height * 25.4 / detail_print::kDpi + 0.5);
    case LOGPIXELSX:
    case LOGPIXELSY: return static_cast<int>(detail_print::kDpi);
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
  }
  // Any index not listed gives 0.
  return 0;
}

void SetPrintSpooler(std::function<bool(const std::string&, const std::string&, int)> spooler) {
  detail_print::Spooler() = std::move(spooler);
}

namespace detail_print {

// Called when the DC is deleted. The job is destroyed, and the DC's pointer is nulled so it never
// refers to the freed job.
void Release(detail_drawing::DcState& dc) {
  PrintJob* job = dc.printer;
  if (!job) return;
  // A surface still open here means EndDoc never ran, so its file is removed, even one the user
  // named.
  if (job->surface) {  // deleted before EndDoc: the document is dropped
    job->keep = false;
    Drop(job);
  }
  Jobs().erase(job);
  dc.printer = nullptr;
}

// ---- 3. Drawing ------------------------------------------------------------------------------

bool Fill(const detail_drawing::DcState& dc, RECT r, COLORREF color) {
  cairo_t* cr = PageOf(dc);
  if (!cr) return false;
  SetColor(cr, color);
  // cairo takes a rectangle as origin plus size.
  cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
  cairo_fill(cr);
  return true;
}

bool Frame(const detail_drawing::DcState& dc, RECT r, COLORREF color, int width) {
  cairo_t* cr = PageOf(dc);
  if (!cr) return false;
  SetColor(cr, color);
  cairo_set_line_width(cr, width);
  // cairo centres a stroke on its path, so the path is inset by half the width. Width 4 on
  // (0,0,100,50) strokes (2,2) sized 96x46, covering exactly 0..100 by 0..50.
  cairo_rectangle(cr, r.left + width / 2.0, r.top + width / 2.0, r.Width() - width, r.Height() - width);
  cairo_stroke(cr);
  return true;
}

bool Line(const detail_drawing::DcState& dc, POINT from, POINT to, int width, COLORREF color) {
  cairo_t* cr = PageOf(dc);
  if (!cr) return false;
  SetColor(cr, color);
  cairo_set_line_width(cr, width);
  // The line is drawn with the cairo context's current cap and join settings.
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
  cairo_stroke(cr);
  return true;
}

// Draws one line of text with its top at y; returns its advance.
double ShowLine(cairo_t* cr, const detail_drawing::DcState& dc, double x, double y, const std::string& text,
                FontStyle style) {
  cairo_font_extents_t fe;
  // The font extents give the ascent and height used to place a line by its top.
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  // The background box is drawn only in OPAQUE mode with a background colour set; it spans the
  // text's advance and the font's full height.
  if (dc.bkMode == OPAQUE && dc.backSet) {
    SetColor(cr, dc.back);
    cairo_rectangle(cr, x, y, te.x_advance, fe.height);
    cairo_fill(cr);
  }
  SetColor(cr, dc.text);
  // cairo places text by its baseline, so the top y is moved down by the ascent.
  cairo_move_to(cr, x, y + fe.ascent);
  cairo_show_text(cr, text.c_str());
  // Decoration is 1/16 of the font height and at least 1 pixel thick, so a height of 48 gives 3.
  double thickness = std::max(1.0, fe.height / 16);
  cairo_set_line_width(cr, thickness);
  if (style.underline) {
    // The underline sits 1.5 thicknesses below the baseline. The strike-out sits at 65% of the
    // ascent below the top, which is 35% of the ascent above the baseline.
    cairo_move_to(cr, x, y + fe.ascent + thickness * 1.5);
    cairo_rel_line_to(cr, te.x_advance, 0);
    cairo_stroke(cr);
  }
  if (style.strike) {
    cairo_move_to(cr, x, y + fe.ascent * 0.65);
    cairo_rel_line_to(cr, te.x_advance, 0);
    cairo_stroke(cr);
  }
  return te.x_advance;
}

bool Text(const detail_drawing::DcState& dc, int x, int y, const std::string& text) {
  cairo_t* cr = PageOf(dc);
  if (!cr) return false;
  FontStyle style = UseFont(cr, dc);
  // As with TextOutA, y is the top of the line, not its baseline.
  ShowLine(cr, dc, x, y, text, style);
  return true;
}

bool Measure(const detail_drawing::DcState& dc, const std::string& text, SIZE* size) {
  // Uses the document's context, so text can be measured between pages; save and restore keep the
  // font change from outlasting the call.
  if (!dc.printer || !dc.printer->cr) return false;
  cairo_t* cr = dc.printer->cr;
  cairo_save(cr);
  UseFont(cr, dc);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te;
  cairo_text_extents(cr, text.c_str(), &te);
  cairo_restore(cr);
  // Both values are rounded to the nearest pixel.
  size->cx = static_cast<LONG>(te.x_advance + 0.5);
  size->cy = static_cast<LONG>(fe.height + 0.5);
  return true;
}

bool Image(const detail_drawing::DcState& dc, int image, RECT dest, RECT source) {
  cairo_t* cr = PageOf(dc);
  int w = 0, h = 0;
  const std::uint32_t* px = nullptr;
  if (!cr || !detail::ImagePixels(image, &w, &h, &px)) return false;
  // An empty or inverted source rectangle means the whole image.
  if (source.Width() <= 0 || source.Height() <= 0) source = RECT{0, 0, w, h};
  // cairo wraps the pixels without copying them, 4 bytes per pixel, and the wrapper is destroyed
  // before the function returns.
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(px)), CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_save(cr);
  cairo_rectangle(cr, dest.left, dest.top, dest.Width(), dest.Height());
  // The clip keeps the scaled image inside the destination.
  cairo_clip(cr);
  cairo_translate(cr, dest.left, dest.top);
  // For example, a 100x50 source drawn into 200x200 scales by (2, 4).
  cairo_scale(cr, static_cast<double>(dest.Width()) / source.Width(),
              static_cast<double>(dest.Height()) / source.Height());
  // The offset puts the source rectangle's top-left corner at the destination's top-left corner.
  cairo_set_source_surface(cr, s, -source.left, -source.top);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(s);
  return true;
}

}  // namespace detail_print
}  // namespace win
