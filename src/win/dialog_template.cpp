// Reading and writing the binary dialog template.
#include "win/dialog_template.h"

#include <cstring>

#include "win/messages.h"

namespace win {
namespace {

class Reader {
 public:
  Reader(const std::uint8_t* p, std::size_t size) : p_(p), size_(size) {}
  bool Word(WORD* v) {
    if (pos_ + 2 > size_) return Fail();
    *v = static_cast<WORD>(p_[pos_] | (p_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool Dword(DWORD* v) {
    WORD lo, hi;
    if (!Word(&lo) || !Word(&hi)) return false;
    *v = MAKELONG(lo, hi);
    return true;
  }
  bool Short(std::int16_t* v) {
    WORD w;
    if (!Word(&w)) return false;
    *v = static_cast<std::int16_t>(w);
    return true;
  }
  // Reads UTF-16 units up to a 0 terminator and returns them as UTF-8, so a terminator alone gives
  // an empty string. More than 65,535 units fails, which bounds the walk when the caller passed
  // SIZE_MAX as the size.
  bool String(std::string* s) {
    std::u16string u;
    for (;;) {
      WORD c;
      if (!Word(&c)) return false;
      if (c == 0) break;
      u.push_back(static_cast<char16_t>(c));
      if (u.size() > 65535) return Fail();
    }
    *s = Utf16ToUtf8(u);
    return true;
  }
  // A menu, class or text field: 0 (none), 0xFFFF + ordinal, or a string.
  bool NameOrOrdinal(std::string* s, WORD* ordinal) {
    WORD first;
    // Peeks at the first unit without consuming it. A string, including the single 0 that means
    // none, is then read whole by String; only the 0xFFFF marker is skipped before the ordinal.
    // Whichever output is not read keeps the caller's value.
    if (pos_ + 2 > size_) return Fail();
    first = static_cast<WORD>(p_[pos_] | (p_[pos_ + 1] << 8));
    if (first == 0xFFFF) {
      pos_ += 2;
      return Word(ordinal);
    }
    return String(s);
  }
  bool Bytes(std::size_t n, std::vector<std::uint8_t>* out) {
    if (pos_ + n > size_) return Fail();
    out->assign(p_ + pos_, p_ + pos_ + n);
    pos_ += n;
    return true;
  }
  // Rounds the position up to the next multiple of 4 (22 becomes 24, 24 stays) without a bounds
  // check; the next read makes that check.
  void Align4() { pos_ = (pos_ + 3) & ~static_cast<std::size_t>(3); }
  bool Fail() {
    failed_ = true;
    return false;
  }
  bool failed() const { return failed_; }

 private:
  const std::uint8_t* p_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace

const char* PredefinedClassName(WORD atom) {
  switch (atom) {
    case atom::kButton: return "Button";
    case atom::kEdit: return "Edit";
    case atom::kStatic: return "Static";
    case atom::kListBox: return "ListBox";
    case atom::kScrollBar: return "ScrollBar";
    case atom::kComboBox: return "ComboBox";
  }
  return nullptr;
}

// Decodes by lead byte: 0xC0.. takes one continuation byte, 0xE0.. two, 0xF0.. three, and the lead
// keeps its low 5, 4 or 3 bits. For example C3 A9 gives C3 & 1F = 03, then (03 << 6) | 29 = E9. A
// lead byte whose continuations are missing or malformed is kept as one unit with its byte value,
// and decoding resumes at the next byte.
std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && c < 0xC0) extra = 0;  // stray continuation byte: keep it as Latin-1
    if (extra) {
      cp = c & (0x3F >> extra);
      bool ok = true;
      for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      }
      if (!ok) cp = c, extra = 0;
    } else {
      extra = 0;
    }
    i += 1 + extra;
    // Code points above 0xFFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
    // 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Joins a high surrogate with a following low one (D83D DE00 back to U+1F600), then writes 1 to 4
// bytes by range. A surrogate without its partner is written as a 3-byte sequence of its own
// value.
std::string Utf16ToUtf8(const std::u16string& u) {
  std::string out;
  for (std::size_t i = 0; i < u.size(); ++i) {
    char32_t cp = u[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (u[++i] - 0xDC00);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// error is optional. out is reset first, so a failed parse leaves out holding whatever was read
// before the failure.
bool ParseDialogTemplate(const void* data, std::size_t size, DialogTemplate* out, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!data || !out) return fail("no template");
  *out = DialogTemplate{};
  Reader r(static_cast<const std::uint8_t*>(data), size);
  WORD count = 0;
  WORD w0 = 0, w1 = 0;
  if (!r.Word(&w0) || !r.Word(&w1)) return fail("template header truncated");
  // The extended form starts with the words 1 and 0xFFFF. In the classic form those same two words
  // are the low and high halves of the style.
  out->extended = w0 == 1 && w1 == 0xFFFF;
  if (out->extended) {
    DWORD helpId;
    // The extended header holds the help id (dropped), then the extended style, then the style:
    // the reverse of the classic style-first order.
    if (!r.Dword(&helpId) || !r.Dword(&out->exStyle) || !r.Dword(&out->style)) return fail("template header truncated");
  } else {
    out->style = MAKELONG(w0, w1);
    if (!r.Dword(&out->exStyle)) return fail("template header truncated");
  }
  WORD ordinal = 0;
  if (!r.Word(&count) || !r.Short(&out->x) || !r.Short(&out->y) || !r.Short(&out->cx) || !r.Short(&out->cy) ||
      !r.NameOrOrdinal(&out->menu, &out->menuOrdinal) || !r.NameOrOrdinal(&out->className, &ordinal) ||
      !r.String(&out->title))
    return fail("template header truncated");
  // A dialog class given by ordinal becomes its predefined name, or the empty string (the standard
  // class) for an unknown ordinal. An unknown item atom, by contrast, fails the parse.
  if (ordinal) out->className = PredefinedClassName(ordinal) ? PredefinedClassName(ordinal) : "";
  if (out->style & DS_SETFONT) {
    if (!r.Word(&out->pointSize)) return fail("template font truncated");
    if (out->extended) {
      // Only the point size and face are kept; the extended form's weight and italic/charset words
      // are read and discarded.
      WORD weight, italicCharset;
      if (!r.Word(&weight) || !r.Word(&italicCharset)) return fail("template font truncated");
    }
    if (!r.String(&out->face)) return fail("template font truncated");
  }
  // The header's item count bounds the loop. Each item starts on a 4-byte boundary counted from
  // the start of data.
  for (WORD i = 0; i < count; ++i) {
    r.Align4();
    DialogItemTemplate item;
    if (out->extended) {
      DWORD helpId, id;
      if (!r.Dword(&helpId) || !r.Dword(&item.exStyle) || !r.Dword(&item.style) || !r.Short(&item.x) ||
          !r.Short(&item.y) || !r.Short(&item.cx) || !r.Short(&item.cy) || !r.Dword(&id))
        return fail("template item truncated");
      item.id = static_cast<int>(id);
    } else {
      WORD id;
      if (!r.Dword(&item.style) || !r.Dword(&item.exStyle) || !r.Short(&item.x) || !r.Short(&item.y) ||
          !r.Short(&item.cx) || !r.Short(&item.cy) || !r.Word(&id))
        return fail("template item truncated");
      // The classic 16-bit id 0xFFFF becomes -1; the extended 32-bit id is cast to int unchanged.
      item.id = id == 0xFFFF ? -1 : id;
    }
    WORD atom = 0;
    if (!r.NameOrOrdinal(&item.className, &atom) || !r.NameOrOrdinal(&item.text, &item.textOrdinal))
      return fail("template item truncated");
    if (atom) {
      const char* name = PredefinedClassName(atom);
      if (!name) return fail("unknown predefined class atom");
      item.className = name;
    }
    // A lone 0 in an item's class field leaves the name empty and fails here.
    if (item.className.empty()) return fail("template item without class");
    WORD extra = 0;
    // Creation data is a byte count word followed by that many bytes, copied verbatim.
    if (!r.Word(&extra) || !r.Bytes(extra, &item.creationData)) return fail("template item truncated");
    out->items.push_back(std::move(item));
  }
  return true;
}

// ---- Writing a parsed template back ----------------------------------------------------------

std::vector<std::uint8_t> WriteDialogTemplate(const DialogTemplate& t) {
  // Always writes the classic form, so there is no signature, help id, weight or italic. An item
  // id keeps only its low 16 bits: -1 writes 0xFFFF, which reads back as -1.
  std::vector<std::uint8_t> b;
  auto word = [&](WORD v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto dword = [&](DWORD v) { word(LOWORD(v)), word(HIWORD(v)); };
  auto str = [&](const std::string& s) {
    for (char16_t c : Utf8ToUtf16(s)) word(static_cast<WORD>(c));
    word(0);
  };
  auto nameOrOrdinal = [&](const std::string& s, WORD ordinal) {
    if (ordinal)
      word(0xFFFF), word(ordinal);
    else
      str(s);
  };
  auto align = [&] {
    while (b.size() % 4) b.push_back(0);
  };
  // The font block follows the header only when the style has DS_SETFONT, which is the same test
  // the parser applies.
  bool font = (t.style & DS_SETFONT) != 0;
  dword(t.style);
  dword(t.exStyle);
  word(static_cast<WORD>(t.items.size()));
  word(static_cast<WORD>(t.x)), word(static_cast<WORD>(t.y)), word(static_cast<WORD>(t.cx)),
      word(static_cast<WORD>(t.cy));
  nameOrOrdinal(t.menu, t.menuOrdinal);
  // The dialog class is always written as a string; an empty name writes a lone 0.
  str(t.className);
  str(t.title);
  if (font) {
    word(t.pointSize);
    str(t.face);
  }
  for (const DialogItemTemplate& item : t.items) {
    align();
    dword(item.style);
    dword(item.exStyle);
    word(static_cast<WORD>(item.x)), word(static_cast<WORD>(item.y)), word(static_cast<WORD>(item.cx)),
        word(static_cast<WORD>(item.cy));
    word(static_cast<WORD>(item.id));
    str(item.className);  // predefined classes by name: the parser resolves both forms alike
    nameOrOrdinal(item.text, item.textOrdinal);
    word(static_cast<WORD>(item.creationData.size()));
    b.insert(b.end(), item.creationData.begin(), item.creationData.end());
  }
  // Pads the end to a multiple of 4.
  align();
  return b;
}

// ---- Writer ----------------------------------------------------------------------------------

DialogTemplateWriter::DialogTemplateWriter(DWORD style, int x, int y, int cx, int cy, const std::string& title,
                                           const std::string& className, const std::string& face, int pointSize,
                                           const std::string& menu) {
  // Header offsets: style at 0, extended style 0 at 4, item count 0 at 8 (AddItem patches it
  // later), and x, y, cx, cy at 10..17. Menu, class and title follow as strings.
  if (!face.empty()) style |= DS_SETFONT;
  Dword(style);
  Dword(0);
  Word(0);
  Word(static_cast<WORD>(x)), Word(static_cast<WORD>(y)), Word(static_cast<WORD>(cx)), Word(static_cast<WORD>(cy));
  String(menu);
  String(className);
  String(title);
  if (style & DS_SETFONT) {
    Word(static_cast<WORD>(pointSize));
    String(face);
  }
  Align4();
}

bool DialogTemplateWriter::AddItem(WORD classAtom, const std::string& className, const std::string& text, int id, int x,
                                   int y, int cx, int cy, DWORD style) {
  // A buffer shorter than 18 bytes has no complete header whose count could be patched, so nothing
  // is added. This covers an empty vector given to the continuing constructor.
  if (classAtom > kLastPredefinedAtom || bytes_.size() < 18) return false;
  // before is taken ahead of the padding, so a refused item also drops its alignment bytes and
  // leaves the template byte-for-byte unchanged.
  const std::size_t before = bytes_.size();
  Align4();
  Dword(style | WS_CHILD | WS_VISIBLE);
  Dword(0);
  Word(static_cast<WORD>(x)), Word(static_cast<WORD>(y)), Word(static_cast<WORD>(cx)), Word(static_cast<WORD>(cy));
  Word(static_cast<WORD>(id));
  if (classAtom) {
    Word(0xFFFF);
    Word(classAtom);
  } else {
    String(className);
  }
  String(text);
  Word(0);  // no creation data
  Align4();
  // Checked after the whole item is written. For example, a 65,500-byte template plus a 40-byte
  // item reaches 65,540, so it is cut back and refused.
  if (bytes_.size() > kMaxSize) {
    bytes_.resize(before);
    return false;
  }
  // The count is patched in place at bytes 8 and 9, low byte first: with 2 items it becomes 3,
  // written as 0x03, 0x00.
  WORD count = static_cast<WORD>(ItemCount() + 1);
  bytes_[8] = static_cast<std::uint8_t>(count & 0xFF);
  bytes_[9] = static_cast<std::uint8_t>(count >> 8);
  return true;
}

void DialogTemplateWriter::SetRect(int x, int y, int cx, int cy) {
  // Writes into offsets 10..17, each value truncated to 16 bits. -1 becomes 0xFFFF and reads back
  // as -1 through the parser's signed fields.
  if (bytes_.size() < 18) return;
  const WORD v[] = {static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx), static_cast<WORD>(cy)};
  for (size_t i = 0; i < 4; ++i) {
    bytes_[10 + 2 * i] = static_cast<std::uint8_t>(v[i] & 0xFF);
    bytes_[11 + 2 * i] = static_cast<std::uint8_t>(v[i] >> 8);
  }
}

void DialogTemplateWriter::Word(WORD v) {
  bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
  bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void DialogTemplateWriter::Dword(DWORD v) {
  Word(LOWORD(v));
  Word(HIWORD(v));
}

// Writes the UTF-16 form and a 0 terminator. An empty string writes only the terminator, which the
// parser reads as an empty menu or class name.
void DialogTemplateWriter::String(const std::string& utf8) {
  for (char16_t c : Utf8ToUtf16(utf8)) Word(static_cast<WORD>(c));
  Word(0);
}

void DialogTemplateWriter::Align4() {
  while (bytes_.size() % 4) bytes_.push_back(0);
}

}  // namespace win
