// The open-file and save-file dialogs as an ordinary modal dialog of the layer.
//
//   1. filters and patterns   2. the dialog's state and listing   3. accepting a name
//   4. the dialog procedure   5. the two calls
//
// The dialog never changes the process's current directory (OFN_NOCHANGEDIR is how it always
// behaves): other parts of the program open files relative to it.
#include "win/common_dialogs_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "win/control_defs.h"
#include "win/dialog.h"
#include "win/dialog_template.h"
#include "win/message_box.h"
#include "win/message_queue.h"
#include "win/window.h"

namespace fs = std::filesystem;

namespace win {
namespace {

// ---- 1. Filters and patterns -----------------------------------------------------------------

struct Filter {
  std::string description;
  std::vector<std::string> patterns;
};

// Splits on ';', trims spaces and drops pieces that are empty after trimming; the appended ';'
// flushes the last piece. For example " *.txt; ;*.md" gives {"*.txt", "*.md"}.
std::vector<std::string> SplitPatterns(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text + ";") {
    if (c == ';') {
      // Only spaces are trimmed, not tabs.
      auto b = cur.find_first_not_of(' '), e = cur.find_last_not_of(' ');
      if (b != std::string::npos) out.push_back(cur.substr(b, e - b + 1));
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

// The "|" form is one C string; the classic form is pairs of strings ended by an empty one. The
// first string tells them apart: it holds a "|" only in the "|" form.
std::vector<Filter> ParseFilters(const char* raw) {
  std::vector<std::string> parts;
  if (!raw || !*raw) return {};
  if (std::strchr(raw, '|')) {
    std::string cur;
    for (const char* p = raw; *p; ++p) {
      if (*p == '|') {
        // An empty piece stops parsing, so "Text|*.txt||junk" yields just the two parts "Text" and
        // "*.txt".
        if (cur.empty()) break;  // "||" ends the list
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += *p;
      }
    }
    if (!cur.empty()) parts.push_back(cur);
  } else {
    // Each classic string is followed by its NUL; the loop stops at the empty string, that is, at
    // the double NUL.
    for (const char* p = raw; *p; p += std::strlen(p) + 1) parts.emplace_back(p);
  }
  std::vector<Filter> out;
  // Parts pair up as description then patterns. With an odd count the last description gets no
  // patterns, which Matches treats as matching every file.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back(Filter{parts[i], SplitPatterns(parts[i + 1])});
  if (parts.size() % 2) out.push_back(Filter{parts.back(), {}});  // a description without patterns
  return out;
}

// Case-insensitive glob: '?' takes exactly one character and '*' any run, tried at each position
// by recursion. Runs of '*' collapse into one and a trailing '*' matches the rest at once. For
// example "*.t?t" matches "A.TXT" once the '*' has taken "A".
bool Glob(const char* p, const char* s) {
  for (; *p; ++p) {
    if (*p == '*') {
      while (p[1] == '*') ++p;
      if (!p[1]) return true;
      for (const char* t = s; *t; ++t)
        if (Glob(p + 1, t)) return true;
      // Last try: the rest of the pattern against the empty tail, for rests such as "*" that match
      // nothing.
      return Glob(p + 1, s + std::strlen(s));
    }
    if (!*s) return false;
    if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
      return false;
    ++s;
  }
  return !*s;
}

bool Matches(const std::string& name, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  for (const std::string& pat : patterns) {
    // These two match every name, including names without a dot that Glob would reject for "*.*".
    if (pat == "*.*" || pat == "*") return true;  // every name, with or without a dot
    if (Glob(pat.c_str(), name.c_str())) return true;
  }
  return false;
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool LessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// ---- 2. The dialog's state and listing -------------------------------------------------------

struct FileDialog {
  // State of one run of the dialog, on RunFileDialog's stack and reached through DWLP_USER like
  // the colour chooser's.
  OPENFILENAMEA* ofn = nullptr;
  bool save = false;
  std::string title;
  std::vector<Filter> filters;
  int filter = 0;                  // index into filters
  // When non-empty these replace the selected filter in Refresh; choosing another file type clears
  // them.
  std::vector<std::string> typed;  // patterns the user typed (override the filter)
  fs::path folder;
  std::string initialName;
  std::string result;  // the accepted path
  bool readOnly = false;
};

FileDialog* StateOf(HWND h) { return reinterpret_cast<FileDialog*>(GetWindowLongPtrA(h, DWLP_USER)); }

// Uses the error-code overload, so a missing or unreadable path gives false instead of throwing.
bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Folders are listed whatever the filter. Files match the typed patterns if any, else the selected
// filter's patterns; with no filters the empty typed list makes Matches accept all. Dot names are
// skipped unless OFN_FORCESHOWHIDDEN.
void Refresh(HWND h, FileDialog& d) {
  SetDlgItemTextA(h, stc1, d.folder.string().c_str());
  bool hidden = (d.ofn->Flags & OFN_FORCESHOWHIDDEN) != 0;
  std::vector<std::string> folders, files;
  std::error_code ec;
  // The first iteration error ends the listing; a folder that cannot be opened just shows empty
  // lists.
  for (fs::directory_iterator it(d.folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!hidden && !name.empty() && name[0] == '.') continue;
    std::error_code ec2;
    if (it->is_directory(ec2))
      folders.push_back(name);
    else if (Matches(name, d.typed.empty() && d.filter < static_cast<int>(d.filters.size())
                               ? d.filters[d.filter].patterns
                               : d.typed))
      files.push_back(name);
  }
  // Both lists are sorted without regard to case.
  std::sort(folders.begin(), folders.end(), LessNoCase);
  std::sort(files.begin(), files.end(), LessNoCase);
  SendDlgItemMessageA(h, lst2, LB_RESETCONTENT, 0, 0);
  // ".." is offered everywhere except at the root "/", which has no relative path.
  if (d.folder.has_relative_path()) SendDlgItemMessageA(h, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
  for (const auto& f : folders) SendDlgItemMessageA(h, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
  SendDlgItemMessageA(h, lst1, LB_RESETCONTENT, 0, 0);
  for (const auto& f : files) SendDlgItemMessageA(h, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}

// Collapses "." and ".." and drops a trailing separator, for example "/home/u/docs/.." becomes
// "/home/u/" and then "/home/u"; the root "/" is kept.
void Navigate(HWND h, FileDialog& d, const fs::path& to) {
  d.folder = to.lexically_normal();
  if (d.folder.has_relative_path() && !d.folder.has_filename()) d.folder = d.folder.parent_path();  // "a/b/" -> "a/b"
  Refresh(h, d);
}

// The buffer gets one extra character for the terminator the list box writes, then is trimmed; a
// negative length (bad index) gives an empty string.
std::string ListText(HWND h, int id, LRESULT index) {
  LRESULT len = SendDlgItemMessageA(h, id, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (len < 0) return {};
  std::string s(static_cast<size_t>(len) + 1, '\0');
  SendDlgItemMessageA(h, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(len));
  return s;
}

void OpenSelectedFolder(HWND h, FileDialog& d) {
  LRESULT i = SendDlgItemMessageA(h, lst2, LB_GETCURSEL, 0, 0);
  if (i < 0) return;
  std::string name = ListText(h, lst2, i);
  Navigate(h, d, name == ".." ? d.folder.parent_path() : d.folder / name);
}

// ---- 3. Accepting a name ---------------------------------------------------------------------

int Ask(HWND h, const FileDialog& d, const std::string& text, UINT type) {
  // Message boxes are owned by the dialog and carry its title; returns the button pressed.
  return MessageBoxA(h, text.c_str(), d.title.c_str(), type);
}

// The OK button (or Enter, or a double click on a file): a folder or a pattern changes the listing;
// a file name is checked against the flags and, when it passes, ends the dialog.
void Accept(HWND h, FileDialog& d) {
  std::string text = GetWindowTextString(GetDlgItem(h, edt1));
  auto b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  text = b == std::string::npos ? "" : text.substr(b, e - b + 1);
  if (text.empty()) {
    // Enter with an empty name and focus in the folder list opens the selected folder; otherwise
    // nothing happens.
    if (GetFocus() == GetDlgItem(h, lst2)) OpenSelectedFolder(h, d);
    return;
  }
  DWORD flags = d.ofn->Flags;
  fs::path p(text);
  // Relative names resolve against the dialog's folder, not the process's current directory.
  if (p.is_relative()) p = d.folder / p;
  p = p.lexically_normal();
  if (HasWildcard(p.filename().string())) {
    if (p.has_parent_path() && !IsDir(p.parent_path())) {
      Ask(h, d, text + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    d.typed = SplitPatterns(p.filename().string());
    SetDlgItemTextA(h, edt1, p.filename().string().c_str());
    Navigate(h, d, p.parent_path());
    return;
  }
  if (IsDir(p)) {
    SetDlgItemTextA(h, edt1, "");
    Navigate(h, d, p);
    return;
  }
  // Normalising "name/" leaves an empty file name; that reaches here only when name is not a
  // folder.
  if (!p.has_filename()) {  // "name/" naming no folder
    Ask(h, d, text + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Appended before the checks below, so they test the completed name; "report" with "txt" becomes
  // "report.txt", while "report.doc" is left unchanged.
  if (d.ofn->lpstrDefExt && *d.ofn->lpstrDefExt && !p.has_extension()) p += std::string(".") + d.ofn->lpstrDefExt;
  std::string name = p.filename().string();
  if (!IsDir(p.parent_path())) {
    // A missing parent folder is refused when saving or with either must-exist flag; a plain open
    // lets it through.
    if (flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST) || d.save) {
      Ask(h, d, text + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  std::error_code ec;
  // An error while checking counts as not existing.
  bool exists = fs::exists(p, ec);
  if (!exists && (flags & OFN_FILEMUSTEXIST)) {
    Ask(h, d, name + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!exists && (flags & OFN_CREATEPROMPT) &&
      Ask(h, d, name + "\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // A file the process cannot write to counts as read-only here.
  if (exists && (flags & OFN_NOREADONLYRETURN) && access(p.c_str(), W_OK) != 0) {
    Ask(h, d, name + "\nThis file is set to read-only.\nTry again with a different file name.",
        MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The overwrite question is asked only in the save dialog.
  if (exists && d.save && (flags & OFN_OVERWRITEPROMPT) &&
      Ask(h, d, name + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  d.result = p.string();
  // The checkbox is read only when it exists, that is, without OFN_HIDEREADONLY.
  d.readOnly = GetDlgItem(h, chx1) && IsDlgButtonChecked(h, chx1) == BST_CHECKED;
  EndDialog(h, IDOK);
}

// ---- 4. The dialog procedure -----------------------------------------------------------------

INT_PTR FileDialogProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Fills the type list, selects the starting filter, sets the read-only box and the initial name,
  // then lists the starting folder.
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrA(h, DWLP_USER, lParam);
    FileDialog& d = *reinterpret_cast<FileDialog*>(lParam);
    for (const Filter& f : d.filters)
      SendDlgItemMessageA(h, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    SendDlgItemMessageA(h, cmb1, CB_SETCURSEL, static_cast<WPARAM>(d.filter), 0);
    if (d.ofn->Flags & OFN_READONLY) CheckDlgButton(h, chx1, BST_CHECKED);
    SetDlgItemTextA(h, edt1, d.initialName.c_str());
    Refresh(h, d);
    return TRUE;
  }
  FileDialog* d = StateOf(h);
  // After initialisation only WM_COMMAND is handled; everything else gets the default handling.
  if (!d || msg != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case IDOK: Accept(h, *d); return TRUE;
    case IDCANCEL: EndDialog(h, IDCANCEL); return TRUE;
    case pshHelp: detail::SendCommDlgHelp(d->ofn->hwndOwner, h, d->ofn); return TRUE;
    case lst1:
      // A selection copies the name into the edit; a double click then also accepts it.
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
        LRESULT i = SendDlgItemMessageA(h, lst1, LB_GETCURSEL, 0, 0);
        if (i >= 0) SetDlgItemTextA(h, edt1, ListText(h, lst1, i).c_str());
        if (code == LBN_DBLCLK && i >= 0) Accept(h, *d);
      }
      return TRUE;
    case lst2:
      // A single click in the folder list only selects; a double click enters the folder.
      if (code == LBN_DBLCLK) OpenSelectedFolder(h, *d);
      return TRUE;
    case cmb1:
      if (code == CBN_SELCHANGE) {
        LRESULT i = SendDlgItemMessageA(h, cmb1, CB_GETCURSEL, 0, 0);
        // Changing the type drops any typed patterns so the chosen filter takes effect.
        if (i >= 0) d->filter = static_cast<int>(i);
        d->typed.clear();
        Refresh(h, *d);
      }
      return TRUE;
  }
  return FALSE;
}

// ---- 5. The two calls ------------------------------------------------------------------------

std::vector<std::uint8_t> BuildTemplate(const FileDialog& d) {
  DWORD flags = d.ofn->Flags;
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE, 0, 0, 276, 140,
                         d.title);
  const DWORD list = WS_TABSTOP | WS_GROUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  t.AddItem(atom::kStatic, "File &name:", -1, 6, 6, 90, 9, SS_LEFT);
  t.AddItem(atom::kEdit, "", edt1, 6, 16, 90, 12, WS_TABSTOP | WS_GROUP | WS_BORDER | ES_AUTOHSCROLL);
  t.AddItem(atom::kListBox, "", lst1, 6, 32, 90, 68, list);
  t.AddItem(atom::kStatic, "&Folders:", -1, 102, 6, 110, 9, SS_LEFT);
  t.AddItem(atom::kStatic, "", stc1, 102, 18, 110, 9, SS_LEFTNOWORDWRAP | SS_NOPREFIX);
  t.AddItem(atom::kListBox, "", lst2, 102, 32, 110, 68, list);
  t.AddItem(atom::kStatic, d.save ? "Save file as &type:" : "List files of &type:", -1, 6, 104, 90, 9, SS_LEFT);
  t.AddItem(atom::kComboBox, "", cmb1, 6, 114, 90, 60, WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST);
  // Without this checkbox, Accept reports readOnly false and RunFileDialog leaves OFN_READONLY as
  // the caller set it.
  if (!(flags & OFN_HIDEREADONLY))
    t.AddItem(atom::kButton, "&Read only", chx1, 102, 114, 60, 12, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX);
  t.AddItem(atom::kButton, d.save ? "&Save" : "&Open", IDOK, 220, 6, 50, 14, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON);
  t.AddItem(atom::kButton, "Cancel", IDCANCEL, 220, 24, 50, 14, WS_TABSTOP | WS_GROUP);
  if (flags & OFN_SHOWHELP) t.AddItem(atom::kButton, "&Help", pshHelp, 220, 42, 50, 14, WS_TABSTOP | WS_GROUP);
  return t.Bytes();
}

// Accepts our size, 88 or 76. lpstrFile is required because it supplies the initial name and
// receives the result.
BOOL RunFileDialog(OPENFILENAMEA* ofn, bool save) {
  detail::SetCommDlgError(0);
  if (!ofn) {
    detail::SetCommDlgError(CDERR_INITIALIZATION);
    return FALSE;
  }
  if (!detail::CommDlgSizeOk(ofn->lStructSize, sizeof(OPENFILENAMEA), 88) && ofn->lStructSize != 76) {
    detail::SetCommDlgError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    detail::SetCommDlgError(CDERR_INITIALIZATION);
    return FALSE;
  }
  FileDialog d;
  d.ofn = ofn;
  d.save = save;
  d.title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
  d.filters = ParseFilters(ofn->lpstrFilter);
  // nFilterIndex is 1-based; 0 or an index past the end keeps the first filter.
  if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= d.filters.size())
    d.filter = static_cast<int>(ofn->nFilterIndex) - 1;

  // The starting folder: the folder of the initial name, else lpstrInitialDir, else the current one.
  std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  // The starting folder is decided in order, and a later rule wins: current directory, then
  // lpstrInitialDir if it is a folder, then the initial name. The initial name is read at most
  // nMaxFile characters, so an unterminated buffer is not overrun.
  std::error_code ec;
  d.folder = fs::current_path(ec);
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir && IsDir(ofn->lpstrInitialDir)) d.folder = ofn->lpstrInitialDir;
  if (!initial.empty()) {
    fs::path p(initial);
    if (p.is_relative()) p = d.folder / p;
    // An initial name that is a folder becomes the folder; otherwise its parent, if any, becomes
    // the folder and its file name goes into the edit, wildcards becoming typed patterns.
    if (IsDir(p)) {
      d.folder = p;
    } else {
      if (p.has_parent_path() && IsDir(p.parent_path())) d.folder = p.parent_path();
      d.initialName = p.filename().string();
      if (HasWildcard(d.initialName)) d.typed = SplitPatterns(d.initialName);
    }
  }
  // The same normalisation as Navigate, since Navigate is not used for the starting folder.
  d.folder = d.folder.lexically_normal();
  if (d.folder.has_relative_path() && !d.folder.has_filename()) d.folder = d.folder.parent_path();

  std::vector<std::uint8_t> t = BuildTemplate(d);
  INT_PTR r = DialogBoxIndirectParamA(0, t.data(), ofn->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&d));
  if (r < 0) {
    detail::SetCommDlgError(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  if (r != IDOK) return FALSE;

  const std::string& path = d.result;
  // Needs the path plus its terminator. If the buffer is too small, the first two bytes get the
  // count needed, capped at 0xFFFF: a 300-character path with nMaxFile 260 stores 301.
  if (path.size() + 1 > ofn->nMaxFile) {
    // The classic answer: the size needed (characters) in the first two bytes of the buffer.
    if (ofn->nMaxFile >= 2) {
      WORD need = static_cast<WORD>(std::min<size_t>(path.size() + 1, 0xFFFF));
      std::memcpy(ofn->lpstrFile, &need, sizeof need);
    }
    detail::SetCommDlgError(FNERR_BUFFERTOOSMALL);
    return FALSE;
  }
  std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
  // Offsets are found by '/' only.
  size_t slash = path.find_last_of('/');
  size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(nameAt);
  size_t dot = name.find_last_of('.');
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  // For "/tmp/a.txt": nameAt 5, dot 1, so nFileExtension 7 points at "txt". "/tmp/a" gives 6, the
  // terminator, and "/tmp/a." gives 0.
  if (dot == std::string::npos)
    ofn->nFileExtension = static_cast<WORD>(path.size());  // no extension: the terminator
  else if (dot + 1 == name.size())
    ofn->nFileExtension = 0;  // a name ending in "."
  else
    ofn->nFileExtension = static_cast<WORD>(nameAt + dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    // The title is cut to fit its buffer with the terminator.
    size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, name.data(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  // Written back 1-based, and only when there were filters to choose from.
  if (!d.filters.empty()) ofn->nFilterIndex = static_cast<DWORD>(d.filter + 1);
  if (!(ofn->Flags & OFN_HIDEREADONLY))
    ofn->Flags = d.readOnly ? (ofn->Flags | OFN_READONLY) : (ofn->Flags & ~OFN_READONLY);
  // Cleared first, then set when the extension differs from lpstrDefExt, compared without case:
  // "a.TXT" with "txt" does not set it, "a.doc" does.
  ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt) {
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    std::string def = ofn->lpstrDefExt;
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    if (lower(ext) != lower(def)) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
  }
  return TRUE;
}

}  // namespace

// The two calls differ only in save: it requires the parent folder, allows the overwrite prompt
// and changes the labels and default title.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return RunFileDialog(ofn, true); }

}  // namespace win
