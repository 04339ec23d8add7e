// The UI thread's message queue: posting (from any thread), sending, peeking and waiting, timers
// on the loop host's clock, registered messages, the message-filter hook and modal loops.
//
//   1. queue state   2. posting   3. retrieval   4. dispatch and translation   5. timers
//   6. registered messages and hooks   7. modal loops
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "win/dialog.h"
#include "win/message_queue.h"
#include "win/queue_internal.h"
#include "win/window.h"
#include "win/window_internal.h"

namespace win {
namespace {

// ---- 1. Queue state --------------------------------------------------------------------------
struct Queued {
  MSG msg;
  // Payload shared with currentText, so the string behind lParam outlives the entry's removal from
  // the deque while the message is dispatched.
  std::shared_ptr<std::string> text;
  // The target is chosen when the message is taken (focus, else active window), not when it is
  // posted.
  bool toFocus = false;
  WPARAM typed = 0;  // a key going down: the character it typed (PostKey)
};

struct Timer {
  HWND hwnd = 0;
  UINT_PTR id = 0;
  UINT elapse = 0;
  // Tick at which the timer next fires, compared through signed differences so it survives the
  // counter wrapping.
  DWORD due = 0;
  TIMERPROC proc = nullptr;
};

struct Hook {
  HHOOK handle = 0;
  HOOKPROC proc = nullptr;
};

// mutex guards posted, uiThread and uiSet; cv wakes the UI thread when something is posted.
struct QueueState {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Queued> posted;
  std::thread::id uiThread;
  bool uiSet = false;
  // UI thread only below.
  std::vector<Timer> timers;
  UINT_PTR nextTimerId = 0x7F00;
  std::shared_ptr<std::string> currentText;  // payload of the message being dispatched
  // The key last taken from the queue going down, with the character it typed (0: none), for
  // TranslateMessage.
  UINT lastKeyMessage = 0;
  WPARAM lastKey = 0, lastKeyTyped = 0;
  std::array<bool, 256> keys{};
  DWORD messageTime = 0;
  std::map<std::string, UINT> registered;
  std::vector<Hook> hooks;
  // Handles start at 1, so 0 is left to mean failure from SetWindowsHookExA.
  HHOOK nextHook = 1;
  LoopHost host;
  int modalDepth = 0;
  std::vector<int> filters;  // the filter code of each running modal loop
  // Zero point of the default GetTickCount.
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

QueueState& Q() {
  static QueueState q;
  return q;
}

// Notifies after the lock is released, so a woken waiter does not block on it at once.
void Push(Queued q, bool front = false) {
  QueueState& s = Q();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (front)
      s.posted.push_front(std::move(q));
    else
      s.posted.push_back(std::move(q));
  }
  s.cv.notify_all();
}

std::optional<DWORD> NextTimerDue() {
  std::optional<DWORD> due;
  for (const Timer& t : Q().timers)
    if (!due || static_cast<std::int32_t>(t.due - *due) < 0) due = t.due;
  return due;
}

void DefaultWait(std::optional<DWORD> due) {
  QueueState& s = Q();
  std::unique_lock<std::mutex> lock(s.mutex);
  // The check and the wait happen under the same lock, so a post arriving after PeekMessageA
  // released it still wakes or prevents the wait.
  if (!s.posted.empty()) return;
  if (due) {
    auto wait = static_cast<std::int32_t>(*due - GetTickCount());
    if (wait <= 0) return;
    s.cv.wait_for(lock, std::chrono::milliseconds(wait));
  } else {
    // With no timer, the wait ends after at most 500 ms and the loop polls again.
    s.cv.wait_for(lock, std::chrono::milliseconds(500));
  }
}

bool MatchesFilter(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  // lo and hi both 0 accept every message number.
  if (lo || hi) {
    if (m.message < lo || m.message > hi) return false;
  }
  // WM_QUIT passes any window filter.
  if (hwnd && m.message != WM_QUIT && !detail::IsDescendant(hwnd, m.hwnd)) return false;
  return true;
}

void NoteKey(const MSG& m) {
  auto& keys = Q().keys;
  if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) keys[m.wParam & 0xFF] = true;
  if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) keys[m.wParam & 0xFF] = false;
}

}  // namespace

namespace detail {

void PostWithText(HWND hwnd, UINT msg, WPARAM wParam, std::string text) {
  Queued q;
  q.msg.hwnd = hwnd;
  q.msg.message = msg;
  q.msg.wParam = wParam;
  q.text = std::make_shared<std::string>(std::move(text));
  Push(std::move(q));
}

void PostToFocus(UINT msg, WPARAM wParam, LPARAM lParam, WPARAM typed) {
  Queued q;
  q.msg.message = msg;
  q.msg.wParam = wParam;
  q.msg.lParam = lParam;
  q.toFocus = true;
  q.typed = typed;
  Push(std::move(q));
}

// Lands just before the first pending input entry: after earlier non-input posts, ahead of any
// queued keys, clicks or focus-routed entries.
void PostAheadOfInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  QueueState& s = Q();
  Queued q;
  q.msg.hwnd = hwnd;
  q.msg.message = msg;
  q.msg.wParam = wParam;
  q.msg.lParam = lParam;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    auto input = std::find_if(s.posted.begin(), s.posted.end(),
                              [](const Queued& e) { return e.toFocus || IsInputMessage(e.msg.message); });
    s.posted.insert(input, std::move(q));
  }
  s.cv.notify_all();
}

bool IsInputMessage(UINT msg) {
  return (msg >= WM_KEYDOWN && msg <= WM_SYSCHAR) || (msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONUP) ||
         (msg >= WM_INPUT_CLICK && msg <= WM_INPUT_CLOSE && msg != WM_INPUT_SCREEN);
}

}  // namespace detail

// ---- 2. Posting ------------------------------------------------------------------------------

void AttachUiThread() {
  QueueState& s = Q();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.uiThread = std::this_thread::get_id();
  s.uiSet = true;
}

bool IsUiThread() {
  QueueState& s = Q();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Until a thread attaches, every thread counts as the UI thread.
  return !s.uiSet || s.uiThread == std::this_thread::get_id();
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(std::hash<std::thread::id>{}(std::this_thread::get_id())); }

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The liveness check runs only on the UI thread; other threads post to any handle.
  if (hwnd && IsUiThread() && !IsWindow(hwnd)) return FALSE;
  Queued q;
  q.msg.hwnd = hwnd;
  q.msg.message = msg;
  q.msg.wParam = wParam;
  q.msg.lParam = lParam;
  Push(std::move(q));
  return TRUE;
}

// The thread id is ignored: every thread message goes to the one queue with hwnd 0.
BOOL PostThreadMessageA(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessageA(0, msg, wParam, lParam); }

void PostQuitMessage(int exitCode) { PostMessageA(0, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

// ---- 3. Retrieval ----------------------------------------------------------------------------

BOOL PeekMessageA(MSG* out, HWND hwnd, UINT lo, UINT hi, UINT flags) {
  detail::EnsureInitialised();
  QueueState& s = Q();
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
      MSG m = it->msg;
      if (it->toFocus) {
        m.hwnd = detail::T().focus ? detail::T().focus : detail::T().active;
        // With PM_NOREMOVE such an entry stays queued.
        if (!m.hwnd && (flags & PM_REMOVE)) {  // nobody takes keys: drop it
          it = s.posted.erase(it);
          if (it == s.posted.end()) break;
          continue;
        }
      }
      // Keys for a menu in use go to the menu, not to the focus window (the key state still
      // follows them).
      MSG key = m;
      // Menu routing happens only when removing without filters, so a filtered or non-removing
      // peek sees the message unchanged.
      if ((flags & PM_REMOVE) && (it->toFocus || m.message == WM_CHAR || m.message == WM_SYSCHAR) && !(lo || hi) &&
          !hwnd) {
        // A copy is probed so m stays untouched when MenuKeyFilter returns false.
        MSG probe = m;
        if (detail::MenuKeyFilter(probe)) m = probe;
      }
      if (!MatchesFilter(m, hwnd, lo, hi)) continue;
      // lParam points into the shared string that currentText keeps alive after removal.
      if (it->text) m.lParam = reinterpret_cast<LPARAM>(it->text->c_str());
      m.time = GetTickCount();
      if (flags & PM_REMOVE) {
        // Remembers the key-down and the character it typed, for TranslateMessage to use on the
        // same message.
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
          s.lastKeyMessage = m.message, s.lastKey = m.wParam, s.lastKeyTyped = it->typed;
        s.currentText = it->text;
        s.posted.erase(it);
        s.messageTime = m.time;
        // Released before NoteKey, which touches UI-thread-only state.
        lock.unlock();
        NoteKey(key);
      }
      *out = m;
      return TRUE;
    }
  }
  // Timers are tried only when no posted message matched and the range is empty or covers
  // WM_TIMER.
  if (!(lo || hi) || (WM_TIMER >= lo && WM_TIMER <= hi)) {
    DWORD now = GetTickCount();
    for (Timer& t : s.timers) {
      if (static_cast<std::int32_t>(now - t.due) < 0) continue;
      if (hwnd && !detail::IsDescendant(hwnd, t.hwnd)) continue;
      MSG m;
      m.hwnd = t.hwnd;
      m.message = WM_TIMER;
      m.wParam = t.id;
      // The timer procedure rides in lParam; DispatchMessageA calls it directly when set.
      m.lParam = reinterpret_cast<LPARAM>(t.proc);
      m.time = now;
      // Rescheduled from now, so missed periods fire once rather than piling up; an elapse of 0 is
      // treated as 1 ms. A non-removing peek leaves the timer due.
      if (flags & PM_REMOVE) t.due = now + std::max<UINT>(t.elapse, 1);
      *out = m;
      return TRUE;
    }
  }
  return FALSE;
}

namespace {
// The host's batchDone and NoteBatchDone run before each wait, after the queue was found empty.
void WaitForWork() {
  QueueState& s = Q();
  if (s.host.batchDone) s.host.batchDone();
  detail::NoteBatchDone();
  if (s.host.wait)
    s.host.wait(NextTimerDue());
  else
    DefaultWait(NextTimerDue());
}
}  // namespace

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
  for (;;) {
    // WM_QUIT is removed from the queue and ends the loop with FALSE.
    if (PeekMessageA(msg, hwnd, lo, hi, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
    WaitForWork();
  }
}

DWORD GetMessageTime() { return Q().messageTime; }

// 0x8000 is negative as a short, which the `< 0` tests in this file rely on; the key is masked to
// its low byte.
short GetKeyState(int vk) { return Q().keys[static_cast<unsigned>(vk) & 0xFF] ? static_cast<short>(0x8000) : 0; }

// ---- 4. Dispatch and translation -------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Off the UI thread, nothing is called and 0 is returned.
  if (!IsUiThread()) return 0;  // other threads post; see docs/windowing.md
  detail::Window* w = detail::Find(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  // A timer with a procedure calls it with the current tick as the last argument instead of going
  // to the window procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (msg->message == WM_INPUT_SCREEN && !msg->hwnd) {
    SetScreenSize(LOWORD(msg->lParam), HIWORD(msg->lParam));
    return 0;
  }
  if (!msg->hwnd) return 0;  // thread messages have no window to go to
  if (detail::IsInputMessage(msg->message)) {
    UINT m = msg->message;
    if ((m == WM_INPUT_CLICK || m == WM_INPUT_ACTIVATE) && (msg->wParam & INPUT_HAS_POSITION))
      detail::SetCursorPosition(POINT{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)});
    // Showing, activating and closing a minimised window is allowed; the rest needs it shown.
    bool frame = m == WM_INPUT_SHOW || m == WM_INPUT_ACTIVATE || m == WM_INPUT_CLOSE;
    HWND top = GetTopLevel(msg->hwnd);
    // Minimise, activate and close need the top-level window visible, enabled and not under a
    // modal window; other input asks TakesInput of the target itself.
    bool takes = frame ? (IsWindowVisible(top) && IsWindowEnabled(top) && !detail::UnderModal(top))
                       : detail::TakesInput(msg->hwnd);
    if (!takes) {
      // Input to a hidden, disabled or blocked window: the classic answer is a beep, and a click
      // on a window under a modal one brings that one forward.
      if (m != WM_MOUSEMOVE && m != WM_KEYUP && m != WM_SYSKEYUP && m != WM_INPUT_SCROLL) MessageBeep(0);
      if (m == WM_INPUT_CLICK || m == WM_INPUT_ACTIVATE)
        if (HWND modal = detail::ModalOver(top)) SetActiveWindow(modal);
      return 0;
    }
  }
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  QueueState& s = Q();
  UINT vk = static_cast<UINT>(msg->wParam);
  bool shift = GetKeyState(VK_SHIFT) < 0;
  WPARAM c = 0;
  // The keyboard's own character is used once, only for the key-down last removed; otherwise
  // letters follow Shift, digits ignore it, and a few control keys map to themselves.
  if (s.lastKeyTyped && msg->message == s.lastKeyMessage && msg->wParam == s.lastKey) {
    c = s.lastKeyTyped;  // what the user's keyboard typed with this key
    s.lastKeyTyped = 0;
  } else if (vk >= 'A' && vk <= 'Z') {
    c = shift ? vk : vk - 'A' + 'a';
  } else if (vk >= '0' && vk <= '9') {
    c = vk;
  } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE) {
    c = vk;
  }
  if (!c) return FALSE;
  bool alt = msg->message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
  Queued q;
  q.msg.hwnd = msg->hwnd;
  q.msg.message = alt ? WM_SYSCHAR : WM_CHAR;
  q.msg.wParam = c;
  q.msg.lParam = msg->lParam;
  // Queued at the front, so the character is handled before messages already waiting.
  Push(std::move(q), /*front=*/true);
  return TRUE;
}

// ---- 5. Timers -------------------------------------------------------------------------------

DWORD GetTickCount() {
  QueueState& s = Q();
  if (s.host.now) return s.host.now();
  return static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.start).count());
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (hwnd && !IsWindow(hwnd)) return 0;
  QueueState& s = Q();
  // A window-less timer always gets a fresh id and the passed id is ignored, so the search below
  // finds no match and a new entry is added.
  if (!hwnd) id = ++s.nextTimerId;
  for (Timer& t : s.timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapseMs, t.due = GetTickCount() + std::max<UINT>(elapseMs, 1), t.proc = proc;
      // Window timers report 1; thread timers report their new id.
      return hwnd ? 1 : id;
    }
  s.timers.push_back(Timer{hwnd, id, elapseMs, GetTickCount() + std::max<UINT>(elapseMs, 1), proc});
  return hwnd ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = Q().timers;
  auto n = std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  return n ? TRUE : FALSE;
}

void detail::KillTimersOf(HWND hwnd) {
  std::erase_if(Q().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

// ---- 6. Registered messages and hooks --------------------------------------------------------

UINT RegisterWindowMessageA(const char* name) {
  if (!name || !*name) return 0;
  auto& reg = Q().registered;
  std::string key = detail::Lower(name);
  auto it = reg.find(key);
  if (it != reg.end()) return it->second;
  // Ids follow registration order from 0xC000; names are lowered first, so differently cased names
  // share one id.
  UINT id = 0xC000 + static_cast<UINT>(reg.size());
  reg[key] = id;
  return id;
}

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
  if (idHook != WH_MSGFILTER || !proc) return 0;
  QueueState& s = Q();
  HHOOK h = s.nextHook++;
  s.hooks.insert(s.hooks.begin(), Hook{h, proc});  // the newest hook runs first
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  return std::erase_if(Q().hooks, [&](const Hook& h) { return h.handle == hook; }) ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
  auto& hooks = Q().hooks;
  auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
  // An unknown handle or the last hook in the chain ends the chain with 0.
  if (it == hooks.end() || ++it == hooks.end()) return 0;
  HOOKPROC next = it->proc;
  return next(code, wParam, lParam);
}

BOOL CallMsgFilterA(MSG* msg, int code) {
  auto& hooks = Q().hooks;
  if (hooks.empty()) return FALSE;
  HOOKPROC first = hooks.front().proc;
  // Only the newest hook is called; it reaches older ones through CallNextHookEx.
  return first(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}

BOOL MessageBeep(UINT type) {
  detail::NoteBeep(type);
  return TRUE;
}

// ---- 7. Loop host and modal loops ------------------------------------------------------------

void SetLoopHost(LoopHost host) { Q().host = std::move(host); }
void ResetLoopHost() { Q().host = LoopHost{}; }
int ModalDepth() { return Q().modalDepth; }
int detail::InnermostModalFilter() { return Q().filters.empty() ? -1 : Q().filters.back(); }

// Loops nest: depth and the filter stack grow on entry and shrink on exit, and done() is checked
// before each message.
BOOL RunModalLoop(const std::function<bool()>& done, int filterCode, HWND dialog) {
  QueueState& s = Q();
  ++s.modalDepth;
  s.filters.push_back(filterCode);
  BOOL result = TRUE;
  while (!done()) {
    MSG m;
    if (!PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
      WaitForWork();
      continue;
    }
    if (m.message == WM_QUIT) {
      // Posted again so the enclosing loop also ends.
      PostQuitMessage(static_cast<int>(m.wParam));
      result = FALSE;
      break;
    }
    // Order matters: a filter hook may consume the message first, then dialog keyboard handling,
    // and only then translation and dispatch.
    if (CallMsgFilterA(&m, filterCode)) continue;
    if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  --s.modalDepth;
  s.filters.pop_back();
  return result;
}

}  // namespace win
