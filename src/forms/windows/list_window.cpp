// The shared part of the view, lookup and find windows.
//
// Sections: 1. opening and closing  2. buttons  3. layout, colours, hints  4. the procedure
//           5. change notification
#include "forms/windows/list_window.h"

#include "config/preferences.h"
#include "config/settings.h"
#include "config/ui_hooks.h"
#include "forms/dialogs/app_services.h"
#include "forms/dialogs/window_manager.h"
#include "forms/windows/record_form.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {

using namespace win;
using win::HWND, win::WORD, win::DWORD, win::UINT;  // over the ODBC headers' names

// ---- 1. Opening and closing --------------------------------------------------------------------

TRecListWindow::TRecListWindow(DialogKind kind) {
  kind_ = kind;
  // Every list window is dispatched through ListWindowProc, which falls back to the shared
  // procedure.
  dlgProc_ = &TRecListWindow::ListWindowProc;
}

TRecListWindow::~TRecListWindow() = default;

INT_PTR TRecListWindow::OnInitDialog(HWND hwnd, UINT, WPARAM, LPARAM) {
  const HWND listView = GetDlgItem(hwnd, listwin::kList);
  // The derived window makes the box, which may be null; every later use checks for that.
  box_ = MakeListBox(listView);
  // Records fetched after the first page (scrolling, End, the background fetch) show in the count.
  if (box_) box_->SetOnGrow([this, hwnd] { ShowCountText(hwnd); });
  SetWindowTextA(hwnd, Title().c_str());
  PlaceWindow(hwnd);
  RECT r;
  GetWindowRect(hwnd, &r);
  // The size after placement becomes the smallest size the user can drag the window to, through
  // WM_GETMINMAXINFO.
  minWidth_ = r.right - r.left;
  minHeight_ = r.bottom - r.top;
  RECT client;
  GetClientRect(hwnd, &client);
  Layout(hwnd, client.right - client.left, client.bottom - client.top);
  ShowCountText(hwnd);
  ApplyRights(hwnd);
  // Returning 0 tells the dialog manager that focus was already placed on the first row, so it
  // must not move it.
  if (FocusFirstRow() && box_ && box_->Count() > 0 && listView) {
    box_->Select(0);
    SetFocus(listView);
    return 0;  // the focus was placed
  }
  return 1;
}

INT_PTR TRecListWindow::OnDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Releases the box and its grow hook before the base class tears down the window.
  box_.reset();
  return TBaseDlg::OnDestroy(hwnd, msg, wParam, lParam);
}

INT_PTR TRecListWindow::OnActivate(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TBaseDlg::OnActivate(hwnd, msg, wParam, lParam);
  const WORD state = LOWORD(wParam);
  if (state == WA_ACTIVE || state == WA_CLICKACTIVE) SetHelpContext(ListWindowHelpContext(ListEntity()));
  return 1;
}

void TRecListWindow::CloseWindow(HWND hwnd, int result) {
  if (WindowManager().IsModal(hwnd))
    EndDialog(hwnd, result);
  else
    DestroyWindow(hwnd);
}

void TRecListWindow::ShowCountText(HWND hwnd) {
  if (!box_) return;
  std::string text;
  box_->CountText(text);
  SetDlgItemTextA(hwnd, listwin::kMessage, text.c_str());
}

void TRecListWindow::Recalculate(HWND hwnd) {
  if (!box_) return;
  box_->Reload();
  ShowCountText(hwnd);
}

// Without rights in force everything is allowed; otherwise bit 1 allows adding and editing and
// bit 2 deleting records of the list's entity.
void TRecListWindow::ApplyRights(HWND hwnd) {
  // Without rights in force the value stays 3, which sets both bits, so every button stays
  // enabled.
  int rights = 3;
  if (UserRightsInForce()) rights = UserRightsFor(hwnd, ListEntity().name, false);
  const bool store = (rights & 1) != 0, remove = (rights & 2) != 0;
  for (int id : {listwin::kAdd, listwin::kEdit}) {
    if (HWND b = GetDlgItem(hwnd, id)) EnableWindow(b, store ? TRUE : FALSE);
  }
  if (HWND b = GetDlgItem(hwnd, listwin::kDelete)) EnableWindow(b, remove ? TRUE : FALSE);
}

std::unique_ptr<TDBRecord> TRecListWindow::CopyOfSelected() {
  TDBRecord* selected = box_ ? box_->SelectedRecord() : nullptr;
  // Null when there is no box or no selection; otherwise an independent copy the caller owns.
  return selected ? std::make_unique<TDBRecord>(*selected) : nullptr;
}

// The window handle and the last argument are not used; every form opens under the main window.
void TRecListWindow::OpenForm(HWND, std::unique_ptr<TDBRecord> record, int mode, int) {
  OpenRecordFormArgs args;
  args.record = std::move(record);
  args.mode = mode;
  args.parent = MainWindow();
  OpenRecordForm(std::move(args));
}

// ---- 2. Buttons --------------------------------------------------------------------------------

namespace {

// Deletes the record on a connection of its own inside one transaction: whatever the delete did
// (its cascades and recalculated parents included) is undone when any of it fails.
bool DeleteInTransaction(TDBRecord& record, std::string& error) {
  WorkConnection connection = WorkConnection::Open();
  if (!connection.ok()) {
    error = connection.Message();
    return false;
  }
  TSqlConnection& c = *connection.get();
  // The transaction runs on the separate work connection, not on any connection the list uses.
  if (!SqlSucceeded(c.StartTransaction())) {
    error = c.Message();
    return false;
  }
  bool ok;
  {
    TransactionScope scope(c);
    // TransactionScope is held only around the delete; the commit or rollback happens after the
    // scope ends.
    ok = record.Delete(false);
  }
  if (!ok) {
    // The error text is taken before the rollback, whose own result is ignored so the first
    // failure is the one reported.
    error = RecordErrorText().text();
    (void)c.Rollback();
    return false;
  }
  if (!SqlSucceeded(c.Commit())) {
    error = c.Message();
    (void)c.Rollback();
    return false;
  }
  return true;
}

}  // namespace

void TRecListWindow::OnDelete(HWND hwnd) {
  // Does nothing when there is no box or no row is selected.
  if (!box_ || box_->SelectedIndex() < 0) return;
  const Entity& entity = ListEntity();
  // The button is disabled without the right; the delete itself checks it too.
  if (UserRightsInForce() && !(UserRightsFor(hwnd, entity.name, false) & 2)) return;
  // The No button is the default; any answer other than Yes cancels the delete.
  if (UserPreferences().promptBeforeDelete &&
      ShowMessageBox("Do you wish to delete this record?", entity.title,
                     mb::kYesNo | mb::kIconQuestion | mb::kDefButton2) != mb::kIdYes) {
    return;
  }
  // Deletes a copy of the selected row, then reloads the list so the row disappears and the count
  // updates.
  std::unique_ptr<TDBRecord> record = CopyOfSelected();
  if (!record) return;
  std::string error;
  if (!DeleteInTransaction(*record, error)) {
    ShowMessageBox(error, "Deletion failed", mb::kOk | mb::kIconExclamation);
    return;
  }
  Recalculate(hwnd);
}

void TRecListWindow::OnRecalc(HWND hwnd) { Recalculate(hwnd); }

void TRecListWindow::OnReport(HWND hwnd) {
  if (!box_) return;
  // The output service may be missing, and the user is then told so.
  if (!Services().openOutputDialog) {
    ShowMessageBox("Output of records is not available in this program.", ListEntity().title,
                   mb::kOk | mb::kIconInformation);
    return;
  }
  // The dialog leaves the hidden columns out unless "Output ALL fields" is checked.
  Services().openOutputDialog(hwnd, box_->List(), box_->ColumnAttributes());
}

// ---- 3. Layout, colours, hints -----------------------------------------------------------------

// One row of buttons along the bottom, the message line above it, the list filling the rest.
void TRecListWindow::Layout(HWND hwnd, int width, int height) {
  // Left-to-right order of the bottom row; a button missing from the dialog is skipped, so the
  // rest close up.
  static constexpr int kOrder[] = {listwin::kOK,     listwin::kAdd,    listwin::kEdit,
                                   listwin::kDelete, listwin::kRecalc, listwin::kReport,
                                   listwin::kClose,  listwin::kCancel, listwin::kHelp};
  const int frameX = GetSystemMetrics(SM_CXDLGFRAME), frameY = GetSystemMetrics(SM_CYDLGFRAME);
  int x = 5;
  int rowTop = -1;
  for (int id : kOrder) {
    HWND button = GetDlgItem(hwnd, id);
    if (!button) continue;
    RECT r;
    GetWindowRect(button, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Buttons are bottom-aligned and keep their sizes; each next one starts w + w / 4 further
    // right, so 60-wide buttons are spaced 75 apart.
    const int top = height - 1 - frameY - h;
    MoveWindow(button, x, top, w, h, TRUE);
    // The message line is placed 25 units above the first button found; with no buttons it goes
    // above the bottom edge.
    if (rowTop < 0) rowTop = top;
    x += w + w / 4;
  }
  if (rowTop < 0) rowTop = height - 1 - frameY;
  if (HWND message = GetDlgItem(hwnd, listwin::kMessage)) {
    RECT r;
    GetWindowRect(message, &r);
    MoveWindow(message, 2, rowTop - 25, r.right - r.left, r.bottom - r.top, TRUE);
  }
  if (HWND list = GetDlgItem(hwnd, listwin::kList)) {
    RECT r;
    GetWindowRect(list, &r);
    // The list keeps its top-left corner, converted from screen to client coordinates; its size
    // follows the window and is held at 0 or more.
    POINT at{r.left, r.top};
    ScreenToClient(hwnd, &at);
    MoveWindow(list, at.x, at.y, std::max(0, width - 2 * frameX), std::max(0, height - 50), TRUE);
  }
}

// The message line in the user's message colour (as on the edit forms); other statics in the
// window-text colour under the shared rule; all on the user's window background.
INT_PTR TRecListWindow::OnCtlColorStatic(HWND, UINT, WPARAM wParam, LPARAM lParam) {
  HDC dc = static_cast<HDC>(wParam);
  const HWND control = static_cast<HWND>(lParam);
  const HBRUSH background = GeneratedWindowBrush();
  // The message line is drawn transparent in the user's error message colour.
  if (GetDlgCtrlID(control) == listwin::kMessage) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, UserPreferences().errorMessagesColor);
    return static_cast<INT_PTR>(background);
  }
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // When SharedColourStatic returns 0, the plain window background brush is used instead.
  if (INT_PTR brush = SharedColourStatic(dc, control, background)) return brush;
  return static_cast<INT_PTR>(background);
}

INT_PTR TRecListWindow::OnControlFocus(HWND, UINT, WPARAM wParam, LPARAM) {
  if (!GlobalSettings().fieldHelp) return 0;
  const int id = LOWORD(wParam);
  // The first hint whose control matches the ID is shown; a control without a hint clears the
  // status line.
  for (const auto& [control, text] : Hints()) {
    if (control == id) {
      SetStatusText("%s", text);
      return 1;
    }
  }
  SetStatusText("%s", "");
  return 1;
}

// ---- 4. The procedure --------------------------------------------------------------------------

INT_PTR TRecListWindow::ListWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // At WM_INITDIALOG no object is looked up, so the shared procedure handles it, as it does any
  // message for a window without a list-window object.
  auto* self = msg == WM_INITDIALOG ? nullptr : dynamic_cast<TRecListWindow*>(WindowManager().ObjectOf(hwnd));
  if (!self) return BaseDlgProc(hwnd, msg, wParam, lParam);
  DispatchScope scope(self);
  switch (msg) {
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      // The minimum sizes are the ones recorded in OnInitDialog.
      info->ptMinTrackSize.x = self->minWidth_;
      info->ptMinTrackSize.y = self->minHeight_;
      return 1;
    }
    case WM_SIZE:
      // A minimized window is not laid out, since it reports a client size of zero.
      if (wParam != SIZE_MINIMIZED) self->Layout(hwnd, LOWORD(lParam), HIWORD(lParam));
      return 1;
    case WM_CTLCOLORDLG: return static_cast<INT_PTR>(GeneratedWindowBrush());
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // Only notifications from the list control are handled; others go on to the shared
      // procedure.
      if (!header || static_cast<int>(header->idFrom) != listwin::kList || !self->box_) break;
      // Cells, cache hints and End (the count text follows through the box's grow hook).
      if (AnswerRecListNotify(self->box_.get(), header)) return 1;
      // A double-click acts like the Edit button.
      if (header->code == NM_DBLCLK) {
        self->OnEdit(hwnd);
        return 1;
      }
      if (header->code == NM_SETFOCUS && GlobalSettings().fieldHelp) {
        SetStatusText("%s", self->ListHint().c_str());
        return 1;
      }
      break;
    }
    case WM_COMMAND: {
      // Only button clicks are handled here; OK, Cancel and other IDs fall through to the shared
      // procedure.
      if (HIWORD(wParam) != BN_CLICKED) break;
      switch (LOWORD(wParam)) {
        case listwin::kAdd: self->OnAdd(hwnd); return 1;
        case listwin::kEdit: self->OnEdit(hwnd); return 1;
        case listwin::kDelete: self->OnDelete(hwnd); return 1;
        case listwin::kRecalc: self->OnRecalc(hwnd); return 1;
        case listwin::kReport: self->OnReport(hwnd); return 1;
        case listwin::kClose: self->CloseWindow(hwnd, 0); return 1;
        case listwin::kHelp: return self->OnHelp(hwnd, msg, wParam, lParam);
        default: break;
      }
      break;
    }
    default: break;
  }
  return BaseDlgProc(hwnd, msg, wParam, lParam);
}

// ---- 5. Change notification --------------------------------------------------------------------

void RecalculateListWindows(const Entity& changed) {
  std::vector<HWND> windows;
  // All handles are gathered before any window reloads, so the walk over the window manager's list
  // finishes before any list does its work.
  for (HWND h = WindowManager().FirstWindow(); h; h = WindowManager().NextWindow(h)) windows.push_back(h);
  for (HWND h : windows) {
    auto* window = dynamic_cast<TRecListWindow*>(WindowManager().ObjectOf(h));
    if (window && window->ListDependsOn(changed)) window->Recalculate(h);
  }
}

int ListWindowHelpContext(const Entity& entity) {
  const auto& entities = GlobalModel().entities;
  for (size_t i = 0; i < entities.size(); ++i) {
    // The help context is 400 plus the entity's index in the model, matched by address; an entity
    // not found in the model also gets 400, the same as the first entity.
    if (&entities[i] == &entity) return 400 + static_cast<int>(i);
  }
  return 400;
}

}  // namespace varo
