// The previewer's form object, opening the forms, and the text account of the open windows.
#include "forms/form_preview.h"

#include <algorithm>
#include <functional>
#include <ostream>

#include "forms/templates/attribute_layout.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/dialogs/window_manager.h"
#include "forms/edit/edit_dlg.h"
#include "records/record.h"
#include "win/observe.h"
#include "win/win.h"

namespace varo {
namespace {
int g_openForms = 0;
}  // namespace

TPreviewForm::TPreviewForm(const Entity& entity) : entity_(entity) {
  dlgProc_ = &TPreviewForm::PreviewDlgProc;
  kind_ = DialogKind::kEdit;
}

TPreviewForm::~TPreviewForm() = default;

int TPreviewForm::OpenCount() { return g_openForms; }

win::INT_PTR TPreviewForm::OnInitDialog(win::HWND hwnd, win::UINT, win::WPARAM, win::LPARAM) {
  ++g_openForms;
  if (entity_.pageCount > 0) pages_ = SetUpFormPages(hwnd, entity_, &PlainPageProc, this);
  return 1;
}

win::INT_PTR TPreviewForm::OnDestroy(win::HWND hwnd, win::UINT m, win::WPARAM w, win::LPARAM l) {
  const win::INT_PTR r = TBaseDlg::OnDestroy(hwnd, m, w, l);
  if (--g_openForms == 0) win::PostQuitMessage(0);
  return r;
}

win::INT_PTR TPreviewForm::PreviewDlgProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  if (msg == WM_NOTIFY) {
    auto* self = dynamic_cast<TPreviewForm*>(WindowManager().ObjectOf(hwnd));
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (self && self->pages_ && hdr && hdr->idFrom == static_cast<UINT_PTR>(formid::kTabControl) &&
        hdr->code == TCN_SELCHANGE) {
      self->pages_->OnTabChanged(hwnd, true);
      return 1;
    }
    return 0;
  }
  return BaseDlgProc(hwnd, msg, wParam, lParam);
}

namespace {

// Opens the forms of the entities (all with generated forms, or the one named), tiling them left
// to right in rows so that each can be seen whole; `open` opens one and gives its window.
int OpenTiled(const DataModel& model, std::string_view entityName, std::string* error,
              const std::function<win::HWND(const Entity&)>& open) {
  constexpr int kMargin = 8;
  const int screenWidth = win::GetSystemMetrics(win::SM_CXSCREEN);
  int opened = 0, x = kMargin, y = kMargin, rowHeight = 0;
  for (const Entity& e : model.entities) {
    if (!entityName.empty() && !NamesEqual(e.name, entityName)) continue;
    if (!e.formKind.empty()) {
      if (!entityName.empty() && error) *error = "entity " + e.name + " has no generated form";
      continue;
    }
    const win::HWND h = open(e);
    if (!h) continue;
    ++opened;
    if (!entityName.empty()) continue;  // one form keeps the position its model gives it
    win::RECT r;
    win::GetWindowRect(h, &r);
    if (x > kMargin && x + r.Width() > screenWidth) {
      x = kMargin;
      y += rowHeight + kMargin;
      rowHeight = 0;
    }
    win::SetWindowPos(h, 0, x, y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    x += r.Width() + kMargin;
    rowHeight = std::max(rowHeight, static_cast<int>(r.Height()));
  }
  if (!opened && error && error->empty())
    *error = entityName.empty() ? "the model has no generated forms" : "no entity named " + std::string(entityName);
  return opened;
}

}  // namespace

int OpenPreviewForms(const DataModel& model, std::string_view entityName, std::string* error) {
  return OpenTiled(model, entityName, error, [](const Entity& e) {
    // The form object belongs to the opening call: a form that fails to open is deleted there.
    auto* form = NewDialogObject<TPreviewForm>(e);
    return static_cast<win::HWND>(OpenEntityForm(form, e, MainWindow(), 0, false));
  });
}

int OpenLiveForms(const DataModel& model, std::string_view entityName, std::string* error) {
  return OpenTiled(model, entityName, error, [](const Entity& e) {
    return OpenEditForm(std::make_unique<TDBRecord>(const_cast<Entity&>(e)), 0);
  });
}

namespace {

void DescribeControl(std::ostream& out, const win::ControlSnapshot& c, int depth, int bx, int by) {
  const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
  auto du = [](int px, int base, int per) { return (px * per + base / 2) / base; };
  out << pad << c.className << " #" << c.id << " (" << du(c.rect.left, bx, 4) << "," << du(c.rect.top, by, 8) << " "
      << du(c.rect.Width(), bx, 4) << "x" << du(c.rect.Height(), by, 8) << ")";
  if (!c.text.empty()) out << " \"" << c.text << "\"";
  if (!c.items.empty()) {
    out << " [";
    for (std::size_t i = 0; i < c.items.size(); ++i) out << (i ? "|" : "") << c.items[i];
    out << "]";
  }
  if (!c.visible) out << " hidden";
  out << "\n";
  for (const win::ControlSnapshot& k : c.children) DescribeControl(out, k, depth + 1, bx, by);
}

}  // namespace

void DescribeWindows(std::ostream& out) {
  const win::UiSnapshot s = win::TakeSnapshot();
  for (auto it = s.windows.rbegin(); it != s.windows.rend(); ++it) {
    const win::WindowSnapshot& w = *it;
    if (!w.visible) continue;
    // Dialog units of the form font, to read the positions as the layout wrote them.
    win::RECT unit{0, 0, 4, 8};
    if (!win::MapDialogRect(w.hwnd, &unit) || unit.right <= 0 || unit.bottom <= 0) unit = {0, 0, 4, 8};
    out << "window \"" << w.title << "\" " << w.client.Width() << "x" << w.client.Height() << " px\n";
    for (const win::ControlSnapshot& c : w.controls) DescribeControl(out, c, 1, unit.right, unit.bottom);
  }
}

}  // namespace varo
