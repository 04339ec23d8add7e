// Record list boxes: a report-style list view in owner-data mode bound to a record list.
//
// The list view never stores rows: its item count follows the records fetched so far, and the
// window that owns it answers LVN_GETDISPINFOA with a piece of RowText (HandleRecListNotify does
// that for any registered box). TPartialRecListBox shows a long result at once: a first page when
// it is filled, further pages whenever the list view shows rows within a page of its end
// (LVN_ODCACHEHINT), and the rest in the background, a batch at a time from a timer on the list
// view, which runs only when the window loop has nothing else to do (so the count, the scroll bar
// and End become exact within seconds while the user can work on). End, or a scroll that shows the
// last row fetched, fetches to the end at once (wait cursor). The view, lookup and find boxes
// decide what their list holds (typed_list_boxes.h).
//
// A process-wide registry of 20 boxes lets a window find the box of a list view.
//
// Sections: 1. the base box  2. paged boxes  3. the registry and the owner-data answers
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/lists/list_columns.h"
#include "win/control_defs.h"
#include "win/types.h"

namespace varo {

class TDBRecord;
class TDBRecList;

// ---- 1. The base box -------------------------------------------------------------------------
class TRecListBox {
 public:
  // `listView` is the list view (owner data), `columnSpec` the model's column text, `leaveOut` the
  // relationship whose foreign-key columns are not shown (may be null), `list` a record list of the
  // entity to show (may be null: the box creates and owns an empty one).
  TRecListBox(win::HWND listView, Entity& entity, std::string_view columnSpec, const Relationship* leaveOut,
              TDBRecList* list);
  virtual ~TRecListBox();  // unregisters the window
  TRecListBox(const TRecListBox&) = delete;
  TRecListBox& operator=(const TRecListBox&) = delete;

  int Count();
  int SelectedIndex();
  TDBRecord* SelectedRecord();
  std::string RowText(int index, bool includeHidden);
  void Select(int index);
  void Remove(int index);
  virtual void Reload();
  win::HWND Window() const { return window_; }
  TDBRecList* List() const { return list_; }

  Entity& GetEntity() const { return *entity_; }
  const std::vector<ListColumn>& Columns() const { return columns_; }
  // The attribute indexes of the columns the list view shows, in order ("&Report").
  std::vector<int> ShownAttributes() const;
  // Every column's attribute in column order, hidden ("noshow") columns included.
  std::vector<int> ColumnAttributes() const;
  // The text of list-view column `column` of row `index`: its piece of RowText.
  std::string CellText(int index, int column);
  // The list view's rows asked for (LVN_ODCACHEHINT); paged boxes fetch what is missing.
  virtual void OnCacheHint(int from, int to);
  // A key the list view is about to act on (LVN_KEYDOWN); paged boxes fetch to the end for End.
  virtual void OnKeyDown(unsigned key);
  // Tells the list view how many rows there are now (LVM_SETITEMCOUNT), and the owner (its grow
  // hook).
  void SyncItemCount();
  // Called whenever the list view was told its count after the box was made (fills, pages,
  // background batches, End, a form walking the list): the owner shows the new count text.
  void SetOnGrow(std::function<void()> onGrow) { onGrow_ = std::move(onGrow); }

 protected:
  // Forgets the remembered row text (after the list changed).
  void ForgetRow() { cachedIndex_ = -1; }
  // The item count follows the list, and the owner hears of it.
  void Grew();

  win::HWND window_ = 0;
  TDBRecList* list_ = nullptr;
  std::unique_ptr<TDBRecList> ownedList_;
  std::vector<ListColumn> columns_;
  Entity* entity_ = nullptr;
  // Set to false when the box dies, so a loop that let messages run can tell it is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::function<void()> onGrow_;

 private:
  int cachedIndex_ = -1;
  std::vector<std::string> cachedCells_;
};

// ---- 2. Paged boxes --------------------------------------------------------------------------
class TPartialRecListBox : public TRecListBox {
 public:
  TPartialRecListBox(win::HWND listView, Entity& entity, std::string_view columnSpec, const Relationship* leaveOut,
                     TDBRecList* list, int initialCount, int pageSize);
  ~TPartialRecListBox() override;  // stops the background fetch

  int InitialCount() const { return initialCount_; }
  int PageSize() const { return pageSize_; }
  // Fetches up to one page more (wait cursor meanwhile); true when at least one record came.
  bool FetchMore();
  bool IsComplete();
  // Fetches until complete, letting pending window messages run between records. False when it
  // stopped early (the box was destroyed meanwhile, or a fetch is already running).
  bool FetchAll();
  // "No records found", "1 record found" or "%ld records found", then ", more to come" or
  // ", search complete"; a view box inside an edit form gives "(%ld...)" or "(%ld)".
  virtual void CountText(std::string& text);

  void OnCacheHint(int from, int to) override;
  void OnKeyDown(unsigned key) override;
  // True while the background fetch is under way (records pending and the timer set).
  bool FetchingInBackground() const { return idleTimer_; }
  // One background batch (the timer's work): up to kIdleBatch records, or to the end when a
  // scroll asked for it. Public for the timer procedure.
  void IdleFetch();
  static constexpr int kIdleBatch = 250;         // records per background batch at most
  static constexpr unsigned kIdleMs = 10;        // the timer's period
  static constexpr unsigned kIdleBudgetMs = 40;  // a batch stops after this long

 protected:
  // Reads records until `count` are in the list or none are pending; true when any came.
  bool FetchUpTo(int count);
  // The steps shared by every fill: remembers the selection and empties the list view and (unless
  // the query that follows empties it itself) the record list; returns the remembered index. After
  // the query, FinishFill fetches the first page and selects the remembered row again.
  int BeginFill(bool emptyList = true);
  void FinishFill(int remembered);
  // Starts (or stops, when nothing is pending) the background fetch.
  void ScheduleIdleFetch();
  void StopIdleFetch();

 private:
  int initialCount_;
  int pageSize_;
  bool fetching_ = false;
  bool idleTimer_ = false;
  bool toEnd_ = false;  // the next timer run fetches to the end
};

// ---- 3. The registry and the owner-data answers ------------------------------------------
inline constexpr int kRecListBoxRegistrySize = 20;
// Registers a box's list view; a full registry shows "Cannot register any more RecListBoxes!"
// (caption "Registration") and the box stays unregistered. False then.
[[nodiscard]] bool RegisterRecListBox(win::HWND listView, TRecListBox* box);
void UnregisterRecListBox(win::HWND listView, const TRecListBox* box);
TRecListBox* FindRecListBox(win::HWND listView);
int RegisteredRecListBoxes();

// Answers the owner-data notifications of a registered box's list view: LVN_GETDISPINFOA with the
// cell's text, LVN_ODCACHEHINT by fetching what the rows need, LVN_KEYDOWN of End by fetching to
// the end before the list view moves there. True when it was one of them.
bool HandleRecListNotify(win::NMHDR* header);
// The same for a box the caller holds (it answers whether or not the registry had room for it).
bool AnswerRecListNotify(TRecListBox* box, win::NMHDR* header);

}  // namespace varo
