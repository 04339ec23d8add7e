// The form builder's templates, written by the layer's one template writer.
#include "forms/templates/dlg_template.h"

#include "config/ui_hooks.h"
#include "win/dialog_template.h"
#include "win/messages.h"

namespace varo {

bool CreateDlgTemplate(DlgTemplatePtr* block, std::uint16_t* size, win::DWORD style, int x, int y, int cx, int cy,
                       const std::string& menu, const std::string& className, const std::string& title, int pointSize,
                       const std::string& face) {
  // The outputs are cleared first, so on failure the caller holds a null block and a size of 0.
  block->reset();
  *size = 0;
  // The font is part of the header only when the style asks for it.
  win::DialogTemplateWriter w(style, x, y, cx, cy, title, className, (style & win::DS_SETFONT) ? face : std::string(),
                              pointSize, menu);
  // A header that is already past the writer's maximum size gives false and no block.
  if (w.Size() > win::DialogTemplateWriter::kMaxSize) return false;
  auto b = std::make_unique<DlgTemplate>();
  b->bytes = w.TakeBytes();
  *size = static_cast<std::uint16_t>(b->bytes.size());
  *block = std::move(b);
  return true;
}

bool AddDlgTemplateItem(DlgTemplate* block, std::uint16_t* size, const ControlClass& cls, const std::string& text,
                        int id, int x, int y, int cx, int cy, win::DWORD style) {
  if (!block) return false;
  const auto* atom = std::get_if<unsigned>(&cls);
  // A numeric class above the last predefined atom is refused before any byte is touched.
  if (atom && *atom > win::DialogTemplateWriter::kLastPredefinedAtom) return false;
  // The bytes move into the writer and are always moved back below, even when AddItem fails;
  // otherwise the block would keep only moved-from bytes.
  win::DialogTemplateWriter w(std::move(block->bytes));
  bool added = atom ? w.AddItem(static_cast<win::WORD>(*atom), "", text, id, x, y, cx, cy, style)
                    : w.AddItem(0, std::get<std::string>(cls), text, id, x, y, cx, cy, style);
  block->bytes = w.TakeBytes();
  // *size changes only when the item was added.
  if (added) *size = static_cast<std::uint16_t>(block->bytes.size());
  return added;
}

void SetDlgTemplateXYWH(DlgTemplate* block, int x, int y, int cx, int cy) {
  // A block shorter than 18 bytes has no complete x, y, cx and cy, so it is left alone.
  if (!block || block->bytes.size() < 18) return;
  if (cx == 0) {
    ShowMessageBox("dx = 0", "SetDlgTemplateXYWH", mb::kOk);
    return;
  }
  if (cy == 0) {
    ShowMessageBox("dy = 0", "SetDlgTemplateXYWH", mb::kOk);
    return;
  }
  win::DialogTemplateWriter w(std::move(block->bytes));
  w.SetRect(x, y, cx, cy);
  block->bytes = w.TakeBytes();
}

DlgTemplateRect DlgTemplateXYWH(const DlgTemplate& block) {
  DlgTemplateRect r;
  if (block.bytes.size() < 18) return r;
  // Each field is a little-endian signed 16-bit value at offsets 10, 12, 14 and 16, so negative
  // coordinates come back negative.
  auto s = [&](int at) {
    return static_cast<int>(static_cast<std::int16_t>(block.bytes[at] | (block.bytes[at + 1] << 8)));
  };
  r.x = s(10), r.y = s(12), r.cx = s(14), r.cy = s(16);
  return r;
}

}  // namespace varo
