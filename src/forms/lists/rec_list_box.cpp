// Record list boxes: columns, row texts, paging, count texts and the registry.
//
// Sections: 1. the base box  2. row texts  3. paged boxes  4. the registry and notifications
#include "forms/lists/rec_list_box.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "config/ui_hooks.h"
#include "records/list_cells.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {
namespace {

using namespace win;
using win::HWND, win::WORD, win::DWORD, win::UINT;  // over the ODBC headers' names

// Shows the wait cursor for a scope.
struct WaitCursor {
  WaitCursor() { ShowWaitCursor(true); }
  ~WaitCursor() { ShowWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

struct RegistryEntry {
  HWND window = 0;
  TRecListBox* box = nullptr;
};
std::array<RegistryEntry, kRecListBoxRegistrySize> g_registry{};

// The boxes fetching in the background, by list view: the timer of a list view finds its box here
// (also a box the full registry could not take).
constexpr UINT_PTR kIdleFetchTimer = 0x5246;
std::vector<std::pair<HWND, TPartialRecListBox*>> g_idleBoxes;

void IdleFetchTimer(HWND listView, UINT, UINT_PTR, DWORD) {
  for (const auto& [window, box] : g_idleBoxes) {
    if (window == listView) {
      box->IdleFetch();
      return;
    }
  }
}

}  // namespace

// ---- 1. The base box -------------------------------------------------------------------------

TRecListBox::TRecListBox(HWND listView, Entity& entity, std::string_view columnSpec, const Relationship* leaveOut,
                         TDBRecList* list)
    : window_(listView), list_(list), entity_(&entity) {
  columns_ = ParseColumnSpec(entity, columnSpec, leaveOut);
  if (IsWindow(listView)) {
    constexpr DWORD kExtended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
    SendMessageA(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, kExtended, kExtended);
    int shown = 0;
    for (const ListColumn& c : columns_) {
      if (c.noShow) continue;
      LVCOLUMNA col;
      col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      col.fmt = LVCFMT_LEFT;
      col.cx = ColumnPixels(c);
      std::string header = c.header;
      col.pszText = header.data();
      col.iSubItem = shown;
      SendMessageA(listView, LVM_INSERTCOLUMNA, static_cast<WPARAM>(shown), reinterpret_cast<LPARAM>(&col));
      ++shown;
    }
  }
  // A box without a list view (a control the form lacks) has nothing to be found by.
  // A full registry has shown its box; the box then works without being found by its list view.
  if (listView) (void)RegisterRecListBox(listView, this);
  if (!list_) {
    ownedList_ = std::make_unique<TDBRecList>(entity);
    list_ = ownedList_.get();
  }
}

TRecListBox::~TRecListBox() {
  *alive_ = false;
  UnregisterRecListBox(window_, this);
}

int TRecListBox::Count() { return list_->RecordCount(); }

int TRecListBox::SelectedIndex() {
  if (!IsWindow(window_)) return -1;
  return static_cast<int>(SendMessageA(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

TDBRecord* TRecListBox::SelectedRecord() {
  const int index = SelectedIndex();
  return index < 0 ? nullptr : list_->RecordAt(index);
}

// The selection mark, and the row shown selected and focused so the user sees which one it is.
void TRecListBox::Select(int index) {
  if (!IsWindow(window_)) return;
  SendMessageA(window_, LVM_SETSELECTIONMARK, 0, index);
  if (index < 0 || index >= Count()) return;
  LVITEMA item;
  item.state = item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  if (IsWindow(window_)) SendMessageA(window_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), FALSE);
}

void TRecListBox::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  ForgetRow();
  list_->RemoveAt(index);
  if (IsWindow(window_)) SendMessageA(window_, LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
}

void TRecListBox::Reload() {
  WaitCursor wait;
  ForgetRow();
  (void)list_->ReloadList();
  SyncItemCount();
}

std::vector<int> TRecListBox::ShownAttributes() const {
  std::vector<int> out;
  for (const ListColumn& c : columns_) {
    if (!c.noShow) out.push_back(c.attribute);
  }
  return out;
}

std::vector<int> TRecListBox::ColumnAttributes() const {
  std::vector<int> out;
  for (const ListColumn& c : columns_) out.push_back(c.attribute);
  return out;
}

void TRecListBox::OnCacheHint(int, int) {}
void TRecListBox::OnKeyDown(unsigned) {}

void TRecListBox::SyncItemCount() {
  ForgetRow();
  if (IsWindow(window_)) SendMessageA(window_, LVM_SETITEMCOUNT, static_cast<WPARAM>(Count()), 0);
  if (onGrow_) onGrow_();
}

void TRecListBox::Grew() { SyncItemCount(); }

// ---- 2. Row texts ----------------------------------------------------------------------------

std::string TRecListBox::RowText(int index, bool includeHidden) {
  TDBRecord* record = index >= 0 ? list_->RecordAt(index) : nullptr;
  if (!record) return "?";
  std::string row;
  bool first = true;
  const std::vector<int> attributes = includeHidden ? ColumnAttributes() : ShownAttributes();
  for (const std::string& text : RowCellTexts(*record, *entity_, attributes)) {
    if (!first) row += '\t';
    first = false;
    row += text;
  }
  return row;
}

std::string TRecListBox::CellText(int index, int column) {
  if (index != cachedIndex_) {
    const std::string row = RowText(index, false);
    cachedCells_.clear();
    size_t start = 0;
    for (;;) {
      const size_t tab = row.find('\t', start);
      cachedCells_.push_back(row.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    cachedIndex_ = index;
  }
  if (column < 0 || column >= static_cast<int>(cachedCells_.size())) return {};
  return cachedCells_[static_cast<size_t>(column)];
}

// ---- 3. Paged boxes --------------------------------------------------------------------------

TPartialRecListBox::TPartialRecListBox(HWND listView, Entity& entity, std::string_view columnSpec,
                                       const Relationship* leaveOut, TDBRecList* list, int initialCount, int pageSize)
    : TRecListBox(listView, entity, columnSpec, leaveOut, list), initialCount_(initialCount), pageSize_(pageSize) {}

TPartialRecListBox::~TPartialRecListBox() { StopIdleFetch(); }

bool TPartialRecListBox::FetchUpTo(int count) {
  const int before = Count();
  while (Count() < count && list_->RowsPending()) {
    if (!list_->RecordAt(Count())) break;
  }
  return Count() > before;
}

bool TPartialRecListBox::FetchMore() {
  if (fetching_) return false;
  WaitCursor wait;
  fetching_ = true;
  const bool came = FetchUpTo(Count() + std::max(1, PageSize()));
  fetching_ = false;
  if (came) Grew();
  if (IsComplete()) StopIdleFetch();
  return came;
}

bool TPartialRecListBox::IsComplete() { return !list_->RowsPending(); }

bool TPartialRecListBox::FetchAll() {
  if (fetching_) return false;
  WaitCursor wait;
  const std::shared_ptr<bool> alive = alive_;
  fetching_ = true;
  toEnd_ = false;
  int sinceSync = 0;
  while (list_->RowsPending()) {
    if (!list_->RecordAt(Count())) break;
    // Other windows may act meanwhile; this one may even be closed. The displays see the wait
    // cursor and the count grow.
    PumpMessages();
    if (!*alive) return false;
    PumpDisplays();
    if (!*alive) return false;
    if (++sinceSync >= std::max(1, PageSize())) {
      Grew();
      sinceSync = 0;
    }
  }
  fetching_ = false;
  Grew();
  StopIdleFetch();
  return true;
}

// ---- The background fetch ----------------------------------------------------------------------
// A timer on the list view: timer messages come only when the queue holds nothing else, so the
// batches run while the user is not doing anything, and every key or click in between is handled
// first.

void TPartialRecListBox::ScheduleIdleFetch() {
  if (IsComplete() || !IsWindow(window_)) {
    StopIdleFetch();
    return;
  }
  if (idleTimer_) return;
  if (!SetTimer(window_, kIdleFetchTimer, kIdleMs, &IdleFetchTimer)) return;
  std::erase_if(g_idleBoxes, [&](const auto& e) { return e.first == window_; });
  g_idleBoxes.emplace_back(window_, this);
  idleTimer_ = true;
}

void TPartialRecListBox::StopIdleFetch() {
  toEnd_ = false;
  if (!idleTimer_) return;
  idleTimer_ = false;
  const size_t before = g_idleBoxes.size();
  std::erase_if(g_idleBoxes, [&](const auto& e) { return e.second == this; });
  if (g_idleBoxes.size() != before) KillTimer(window_, kIdleFetchTimer);
}

void TPartialRecListBox::IdleFetch() {
  if (fetching_) return;  // a fetch that lets messages run is under way; it goes to the end itself
  if (IsComplete()) {
    StopIdleFetch();
    return;
  }
  if (toEnd_) {
    FetchAll();  // may close the window (and delete this box)
    return;
  }
  fetching_ = true;
  const DWORD start = GetTickCount();
  const int before = Count();
  while (list_->RowsPending() && Count() - before < kIdleBatch) {
    if (!list_->RecordAt(Count())) break;
    if (GetTickCount() - start >= kIdleBudgetMs) break;
  }
  fetching_ = false;
  const bool came = Count() > before;
  if (came) Grew();
  // A list that could not read on (a failed fetch) stops trying.
  if (IsComplete() || !came) StopIdleFetch();
}

void TPartialRecListBox::OnKeyDown(unsigned key) {
  if (key == VK_END && !IsComplete()) FetchAll();
}

void TPartialRecListBox::CountText(std::string& text) {
  const int n = Count();
  if (n == 0)
    text = "No records found";
  else if (n == 1)
    text = "1 record found";
  else
    text = std::to_string(n) + " records found";
  text += IsComplete() ? ", search complete" : ", more to come";
}

// The list view shows rows `from` to `to`. The box keeps a page fetched beyond them, so the list can
// always be scrolled further while records are pending: when the rows shown come within a page of
// the end of what is fetched, pages come until they no longer do. A view scrolled to the last row
// fetched (a drag of the scroll box to the bottom) also asks for the rest at once: the hint may
// come while a display takes its picture of the screen, where messages cannot run, so the fetch to
// the end runs from the queue right after.
void TPartialRecListBox::OnCacheHint(int from, int to) {
  if (fetching_ || IsComplete() || to + std::max(1, PageSize()) < Count()) return;
  const bool atTheEnd = from > 0 && to >= Count() - 1;
  {
    WaitCursor wait;
    fetching_ = true;
    const int page = std::max(1, PageSize());
    const int want = (to + page) / page * page + page;  // whole pages, more than `to` + a page
    const bool came = FetchUpTo(std::max(want, Count() + page));
    fetching_ = false;
    if (came) Grew();
  }
  if (IsComplete()) {
    StopIdleFetch();
  } else if (atTheEnd) {
    ScheduleIdleFetch();
    toEnd_ = true;
    if (IsWindow(window_)) PostMessageA(window_, WM_TIMER, kIdleFetchTimer, reinterpret_cast<LPARAM>(&IdleFetchTimer));
  }
  // A message in the queue makes a display that took its picture meanwhile take the next one,
  // with the new count, without waiting for the user.
  if (IsWindow(window_)) PostMessageA(window_, WM_NULL, 0, 0);
}

int TPartialRecListBox::BeginFill(bool emptyList) {
  StopIdleFetch();
  const int remembered = SelectedIndex();
  ForgetRow();
  if (IsWindow(window_)) SendMessageA(window_, LVM_DELETEALLITEMS, 0, 0);
  if (emptyList) list_->Clear();
  return remembered;
}

void TPartialRecListBox::FinishFill(int remembered) {
  FetchUpTo(InitialCount());
  SyncItemCount();
  if (remembered >= 0 && remembered < Count()) Select(remembered);
  ScheduleIdleFetch();
}

// ---- 4. The registry and notifications ---------------------------------------------------

bool RegisterRecListBox(HWND listView, TRecListBox* box) {
  for (RegistryEntry& e : g_registry) {
    if (!e.box) {
      e.window = listView;
      e.box = box;
      return true;
    }
  }
  ShowMessageBox("Cannot register any more RecListBoxes!", "Registration", mb::kOk | mb::kIconExclamation);
  return false;
}

void UnregisterRecListBox(HWND listView, const TRecListBox* box) {
  for (RegistryEntry& e : g_registry) {
    if (e.box == box && e.window == listView) e = {};
  }
}

TRecListBox* FindRecListBox(HWND listView) {
  if (!listView) return nullptr;
  for (const RegistryEntry& e : g_registry) {
    if (e.box && e.window == listView) return e.box;
  }
  return nullptr;
}

int RegisteredRecListBoxes() {
  return static_cast<int>(
      std::count_if(g_registry.begin(), g_registry.end(), [](const RegistryEntry& e) { return e.box != nullptr; }));
}

bool HandleRecListNotify(NMHDR* header) {
  return header && AnswerRecListNotify(FindRecListBox(header->hwndFrom), header);
}

bool AnswerRecListNotify(TRecListBox* box, NMHDR* header) {
  if (!box || !header || header->hwndFrom != box->Window()) return false;
  if (header->code == LVN_GETDISPINFOA) {
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
    if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
      const std::string text = box->CellText(info->item.iItem, info->item.iSubItem);
      const size_t n = std::min(text.size(), static_cast<size_t>(info->item.cchTextMax - 1));
      std::memcpy(info->item.pszText, text.data(), n);
      info->item.pszText[n] = '\0';
    }
    return true;
  }
  if (header->code == LVN_ODCACHEHINT) {
    const auto* hint = reinterpret_cast<const NMLVCACHEHINT*>(header);
    box->OnCacheHint(hint->iFrom, hint->iTo);
    return true;
  }
  if (header->code == LVN_KEYDOWN) {
    box->OnKeyDown(reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey);
    return true;
  }
  return false;
}

}  // namespace varo
