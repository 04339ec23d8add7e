// The headless test display.
#include "win/headless.h"

#include "win/common_dialogs_color.h"
#include "win/common_dialogs_file.h"
#include "win/control_defs.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/message_queue.h"
#include "win/observe.h"
#include "win/property_sheet.h"
#include "win/queue_internal.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace {

// Depth-first search below parent: each child is tested before its own descendants, in the order
// the parent lists them. The parent itself is never tested, and an unknown parent gives 0.
HWND FindIn(HWND parent, const std::function<bool(const detail::Window&)>& match) {
  detail::Window* w = detail::Find(parent);
  if (!w) return 0;
  for (HWND c : w->children) {
    detail::Window* cw = detail::Find(c);
    if (!cw) continue;
    if (match(*cw)) return c;
    if (HWND deeper = FindIn(c, match)) return deeper;
  }
  return 0;
}

}  // namespace

// The loop reads virtual time from now_, and whenever it would block it calls Wait, which runs the
// next queued modal action or cancels the stalled loop.
HeadlessDriver::HeadlessDriver() {
  AttachUiThread();
  LoopHost host;
  host.now = [this] { return now_; };
  host.wait = [this](std::optional<DWORD>) { Wait(); };
  SetLoopHost(std::move(host));
}

// The host lambdas capture this, so the host is reset before the driver goes away.
HeadlessDriver::~HeadlessDriver() { ResetLoopHost(); }

HWND HeadlessDriver::FindWindowByTitle(const std::string& title) const { return FindWindowA(nullptr, title.c_str()); }
HWND HeadlessDriver::FindWindowByClass(const std::string& className) const {
  return FindWindowA(className.c_str(), nullptr);
}

HWND HeadlessDriver::FindControl(HWND top, int id) const {
  // Dialog windows themselves never match, but FindIn still searches inside them, so controls on
  // pages are found while a page whose id happens to match is passed over.
  return FindIn(top, [id](const detail::Window& w) { return w.id == id && !w.dialog; });
}

HWND HeadlessDriver::FindControlByText(HWND top, const std::string& text) const {
  return FindIn(top, [&](const detail::Window& w) {
    // Both sides lose their "&" markers, so "&Open" and "Open" match.
    return detail::StripMnemonic(w.text, nullptr) == detail::StripMnemonic(text, nullptr);
  });
}

HWND HeadlessDriver::TopMessageBox() const {
  MessageBoxSnapshot info;
  // The first top-level window, in topLevels order, that MessageBoxInfo recognizes as a message
  // box.
  for (HWND top : detail::T().topLevels)
    if (detail::MessageBoxInfo(top, &info)) return top;
  return 0;
}

void HeadlessDriver::Click(HWND control) {
  PostClick(control);
  RunUntilIdle();
}
void HeadlessDriver::SetText(HWND control, const std::string& text) {
  PostTextInput(control, text);
  RunUntilIdle();
}

void HeadlessDriver::Type(HWND control, const std::string& text) {
  PostFocus(control);
  PostCharacters(text);
  RunUntilIdle();
}

void HeadlessDriver::Select(HWND control, int index, bool doubleClick) {
  PostSelect(control, index, doubleClick);
  RunUntilIdle();
}

void HeadlessDriver::SelectText(HWND control, const std::string& itemText) {
  // List boxes are searched with LB_FINDSTRINGEXACT, every other control with CB_FINDSTRINGEXACT;
  // a start index of -1 searches the whole list.
  UINT find = detail::KindOf(*detail::Find(control)) == ControlKind::kListBox ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT;
  LRESULT i = SendMessageA(control, find, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(itemText.c_str()));
  // A negative result means no exact match: the miss is recorded and nothing is selected.
  if (i < 0) {
    errors_.push_back("no item \"" + itemText + "\"");
    return;
  }
  Select(control, static_cast<int>(i));
}

void HeadlessDriver::PressKey(UINT vk, bool shift, bool alt) {
  // Modifiers go down before the key and come up after it in reverse order, so the focus sees them
  // held while the key is pressed.
  if (shift) PostKey(VK_SHIFT, true);
  if (alt) PostKey(VK_MENU, true);
  PostKey(vk, true, alt);
  PostKey(vk, false, alt);
  if (alt) PostKey(VK_MENU, false);
  if (shift) PostKey(VK_SHIFT, false);
  RunUntilIdle();
}

void HeadlessDriver::Focus(HWND control) {
  PostFocus(control);
  RunUntilIdle();
}
void HeadlessDriver::Close(HWND window) {
  PostCloseRequest(window);
  RunUntilIdle();
}
void HeadlessDriver::ChooseMenu(HWND window, UINT id) {
  PostMenuChoose(window, GetMenu(window), id);
  RunUntilIdle();
}
void HeadlessDriver::HoverMenu(HWND window, UINT item, UINT flags) {
  PostMenuHover(window, GetMenu(window), item, flags);
  RunUntilIdle();
}
void HeadlessDriver::CloseMenu(HWND window) {
  PostMenuClose(window);
  RunUntilIdle();
}

void HeadlessDriver::RunUntilIdle() {
  MSG m;
  // The queue is drained completely; WM_QUIT only records the quit and its exit code, and the
  // messages behind it are still handled.
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      quit_ = true;
      quitCode_ = static_cast<int>(m.wParam);
      continue;
    }
    // Inside a modal loop the driver stands in for that loop, so the filter hook sees the message.
    if (int filter = detail::InnermostModalFilter(); filter >= 0 && CallMsgFilterA(&m, filter)) continue;
    // The loop of a program with modeless dialogs: their keys go through the dialog manager.
    HWND top = GetTopLevel(m.hwnd);
    detail::Window* tw = detail::Find(top);
    if (tw && tw->dialog && IsDialogMessageA(top, &m)) continue;
    // TranslateMessage runs before dispatch so that a key down can post its WM_CHAR, which this
    // same loop then picks up.
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  detail::NoteBatchDone();
}

void HeadlessDriver::AdvanceTime(DWORD ms) {
  // The clock moves in steps of at most 10 ms with the queue drained before each step: from 1000,
  // AdvanceTime(25) runs the loop at 1000, 1010, 1020 and 1025, then once more. The unsigned
  // difference end - now_ stays right even if the clock wraps.
  DWORD end = now_ + ms;
  // Step through the due times so that periodic timers fire once per period.
  for (;;) {
    RunUntilIdle();
    MSG probe;
    DWORD step = std::min<DWORD>(10, end - now_);
    if (now_ == end) break;
    now_ += step;
    (void)probe;
  }
  RunUntilIdle();
}

// Actions form a FIFO queue; each Wait, that is each time a modal loop would block, consumes
// exactly one.
void HeadlessDriver::WhenModal(std::function<void(HeadlessDriver&)> action) { actions_.push_back(std::move(action)); }

void HeadlessDriver::AnswerMessageBox(int buttonId) {
  // The work is deferred because the box does not exist until MessageBox runs its loop. The answer
  // is recorded before the button is looked up, so Answered lists the box even when the button is
  // missing.
  actions_.push_back([buttonId](HeadlessDriver& d) {
    HWND box = d.TopMessageBox();
    if (!box) {
      d.errors_.push_back("no message box to answer");
      return;
    }
    MessageBoxSnapshot info;
    detail::MessageBoxInfo(box, &info);
    d.answered_.push_back(AnsweredBox{info.text, info.caption, info.type, buttonId});
    // The button is found by using buttonId as its control id.
    HWND button = GetDlgItem(box, buttonId);
    if (!button) {
      d.errors_.push_back("the message box \"" + info.text + "\" has no button " + std::to_string(buttonId));
      return;
    }
    d.Click(button);
  });
}

void HeadlessDriver::Wait() {
  if (!actions_.empty()) {
    auto action = std::move(actions_.front());
    actions_.pop_front();
    action(*this);
    return;
  }
  // With nothing queued, the loop that is waiting counts as stalled.
  CancelInnermostModal();
}

void HeadlessDriver::CancelInnermostModal() {
  HMENU popup;
  HWND owner;
  POINT at;
  // An open popup menu is closed first; otherwise the first running modal dialog is cancelled;
  // only when neither exists is a quit posted. Each case records an error.
  if (detail::TrackedPopup(&popup, &owner, &at)) {
    errors_.push_back("a popup menu waited for input that the test never gave");
    PostMenuClose(owner);
    return;
  }
  for (HWND top : detail::T().topLevels) {
    detail::Window* w = detail::Find(top);
    // Dialogs already ended are skipped, since their loops are about to return.
    if (w && w->dialog && w->dialog->modal && !w->dialog->ended) {
      errors_.push_back("the modal dialog \"" + w->text + "\" waited for input that the test never gave");
      EndDialog(top, IDCANCEL);
      return;
    }
  }
  errors_.push_back("a modal loop waited with nothing to end it");
  PostQuitMessage(0);
}

// ---- Common dialogs and property sheets ------------------------------------------------------

HWND HeadlessDriver::TopModalDialog() const {
  // Returns the first window in topLevels order that is a modal dialog not yet ended.
  for (HWND top : detail::T().topLevels) {
    detail::Window* w = detail::Find(top);
    if (w && w->dialog && w->dialog->modal && !w->dialog->ended) return top;
  }
  return 0;
}

std::string HeadlessDriver::FileDialogFolder(HWND dialog) const {
  // The file dialog shows its folder in stc1, its files in lst1 and its folders in lst2.
  return GetWindowTextString(GetDlgItem(dialog, stc1));
}
std::vector<std::string> HeadlessDriver::FileDialogFiles(HWND dialog) const {
  return Control(GetDlgItem(dialog, lst1)).items;
}
std::vector<std::string> HeadlessDriver::FileDialogFolders(HWND dialog) const {
  return Control(GetDlgItem(dialog, lst2)).items;
}

void HeadlessDriver::FileDialogOpenFolder(HWND dialog, const std::string& name) {
  HWND list = GetDlgItem(dialog, lst2);
  // The search runs even when the list is missing; a missing list and a missing name give the same
  // error.
  LRESULT i = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
  if (!list || i < 0) {
    errors_.push_back("the file dialog lists no folder \"" + name + "\"");
    return;
  }
  Select(list, static_cast<int>(i), /*doubleClick=*/true);
}

void HeadlessDriver::FileDialogSelectType(HWND dialog, int index) { Select(GetDlgItem(dialog, cmb1), index); }

void HeadlessDriver::FileDialogChoose(HWND dialog, const std::string& name) {
  // Each step runs the loop until idle, so the name is in the edit before OK is handled.
  SetText(GetDlgItem(dialog, edt1), name);
  Click(GetDlgItem(dialog, IDOK));
}

void HeadlessDriver::PickColor(HWND dialog, COLORREF color) {
  // Scans the basic swatches and the 16 custom ones by id and clicks the first whose recorded
  // brush colour equals color.
  for (int id = kColorBasicFirst; id < kColorCustomFirst + 16; ++id) {
    HWND swatch = GetDlgItem(dialog, id);
    ControlSnapshot c = Control(swatch);
    if (swatch && c.colors.set && c.colors.brush == color) {
      Click(swatch);
      return;
    }
  }
  // Typing is the fallback, used only while the red edit exists and is visible.
  HWND red = GetDlgItem(dialog, kColorRedEdit);
  if (!red || !IsWindowVisible(red)) {
    errors_.push_back("the colour chooser offers no swatch of colour " + std::to_string(color));
    return;
  }
  // Channels are typed as decimal text, e.g. RGB(255,128,0) gives "255", "128" and "0"; no button
  // is pressed afterwards.
  SetText(red, std::to_string(GetRValue(color)));
  SetText(GetDlgItem(dialog, kColorGreenEdit), std::to_string(GetGValue(color)));
  SetText(GetDlgItem(dialog, kColorBlueEdit), std::to_string(GetBValue(color)));
}

// The printer is chosen in the cmb4 combo by exact item text through SelectText.
void HeadlessDriver::SelectPrinter(HWND dialog, const std::string& name) { SelectText(GetDlgItem(dialog, cmb4), name); }

HWND HeadlessDriver::WizardPage(HWND sheet) const { return PropSheet_GetCurrentPageHwnd(sheet); }

void HeadlessDriver::PressWizardButton(HWND sheet, int buttonId) {
  HWND b = GetDlgItem(sheet, buttonId);
  // A hidden button is treated as absent.
  if (!b || !IsWindowVisible(b)) {
    errors_.push_back("the property sheet shows no button " + std::to_string(buttonId));
    return;
  }
  Click(b);
}

ControlSnapshot HeadlessDriver::Control(HWND control) const { return DescribeControl(control); }
std::string HeadlessDriver::Text(HWND control) const { return GetWindowTextString(control); }
UiSnapshot HeadlessDriver::Snapshot() const { return TakeSnapshot(); }

}  // namespace win
