// Writing the classic dialog template, byte for byte.
#include "forms/templates/dlg_template.h"

#include <limits>

#include "config/ui_hooks.h"
#include "win/dialog_template.h"

namespace varo {
namespace {

constexpr win::DWORD kSetFont = 0x40;             // DS_SETFONT
constexpr win::DWORD kChildVisible = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr unsigned kLastAtom = 0x85;

std::size_t Padded(std::size_t n) { return n % 4 ? n + 2 : n; }

class Writer {
 public:
  Writer(std::vector<std::uint8_t>& bytes, std::size_t at) : bytes_(bytes), at_(at) {}
  void Word(std::uint16_t v) {
    bytes_[at_++] = static_cast<std::uint8_t>(v & 0xFF);
    bytes_[at_++] = static_cast<std::uint8_t>(v >> 8);
  }
  void Dword(std::uint32_t v) {
    Word(static_cast<std::uint16_t>(v & 0xFFFF));
    Word(static_cast<std::uint16_t>(v >> 16));
  }
  void Short(int v) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
  void String(const std::u16string& s) {
    for (char16_t c : s) Word(static_cast<std::uint16_t>(c));
    Word(0);
  }

 private:
  std::vector<std::uint8_t>& bytes_;
  std::size_t at_;
};

}  // namespace

bool CreateDlgTemplate(DlgTemplatePtr* block, std::uint16_t* size, win::DWORD style, int x, int y,
                       int cx, int cy, const std::string& menu, const std::string& className,
                       const std::string& title, int pointSize, const std::string& face) {
  block->reset();
  *size = 0;
  const std::u16string m = win::Utf8ToUtf16(menu), c = win::Utf8ToUtf16(className),
                       t = win::Utf8ToUtf16(title), f = win::Utf8ToUtf16(face);
  std::size_t n = 18 + 2 * (m.size() + 1 + c.size() + 1 + t.size() + 1);
  if (style & kSetFont) n += 2 + 2 * (f.size() + 1);
  n = Padded(n);
  if (n > std::numeric_limits<std::uint16_t>::max()) return false;
  auto b = std::make_unique<DlgTemplate>();
  b->bytes.assign(n, 0);
  Writer w(b->bytes, 0);
  w.Dword(style);
  w.Dword(0);
  w.Word(0);
  w.Short(x), w.Short(y), w.Short(cx), w.Short(cy);
  w.String(m);
  w.String(c);
  w.String(t);
  if (style & kSetFont) {
    w.Word(static_cast<std::uint16_t>(pointSize));
    w.String(f);
  }
  *size = static_cast<std::uint16_t>(n);
  *block = std::move(b);
  return true;
}

bool AddDlgTemplateItem(DlgTemplate* block, std::uint16_t* size, const ControlClass& cls,
                        const std::string& text, int id, int x, int y, int cx, int cy,
                        win::DWORD style) {
  if (!block) return false;
  const auto* atom = std::get_if<unsigned>(&cls);
  if (atom && *atom > kLastAtom) return false;
  const std::u16string name = atom ? std::u16string() : win::Utf8ToUtf16(std::get<std::string>(cls));
  const std::u16string t = win::Utf8ToUtf16(text);
  std::size_t n = (atom ? 22 : 18 + 2 * (name.size() + 1)) + 2 * (t.size() + 1) + 2;
  n = Padded(n);
  const std::size_t old = *size;
  if (old + n > std::numeric_limits<std::uint16_t>::max()) return false;
  block->bytes.resize(old + n, 0);
  Writer w(block->bytes, old);
  w.Dword(style | kChildVisible);
  w.Dword(0);
  w.Short(x), w.Short(y), w.Short(cx), w.Short(cy);
  w.Word(static_cast<std::uint16_t>(id));
  if (atom) {
    w.Word(0xFFFF);
    w.Word(static_cast<std::uint16_t>(*atom));
  } else {
    w.String(name);
  }
  w.String(t);
  w.Word(0);  // no creation data
  const int count = block->ItemCount() + 1;
  Writer(block->bytes, 8).Word(static_cast<std::uint16_t>(count));
  *size = static_cast<std::uint16_t>(old + n);
  return true;
}

void SetDlgTemplateXYWH(DlgTemplate* block, int x, int y, int cx, int cy) {
  if (!block || block->bytes.size() < 18) return;
  if (cx == 0) {
    ShowMessageBox("dx = 0", "SetDlgTemplateXYWH", mb::kOk);
    return;
  }
  if (cy == 0) {
    ShowMessageBox("dy = 0", "SetDlgTemplateXYWH", mb::kOk);
    return;
  }
  Writer w(block->bytes, 10);
  w.Short(x), w.Short(y), w.Short(cx), w.Short(cy);
}

DlgTemplateRect DlgTemplateXYWH(const DlgTemplate& block) {
  DlgTemplateRect r;
  if (block.bytes.size() < 18) return r;
  auto s = [&](int at) {
    return static_cast<int>(static_cast<std::int16_t>(block.bytes[at] | (block.bytes[at + 1] << 8)));
  };
  r.x = s(10), r.y = s(12), r.cx = s(14), r.cy = s(16);
  return r;
}

}  // namespace varo
