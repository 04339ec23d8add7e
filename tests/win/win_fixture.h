// Shared pieces of the windowing tests: a driver per test and a small dialog procedure that
// records the notifications its controls send.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/headless.h"
#include "win/win.h"

namespace wintest {

struct Note {
  win::UINT msg;
  int id;
  int code;
};

inline std::vector<Note> g_notes;
inline std::vector<std::string> g_texts;

inline win::INT_PTR RecordingProc(win::HWND h, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  using namespace win;
  switch (msg) {
    case WM_INITDIALOG: g_notes.push_back({msg, 0, 0}); return TRUE;
    case WM_COMMAND:
      g_notes.push_back({msg, LOWORD(wParam), HIWORD(wParam)});
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(h, LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      g_notes.push_back({msg, static_cast<int>(hdr->idFrom), static_cast<int>(hdr->code)});
      return FALSE;
    }
  }
  return FALSE;
}

inline bool Saw(win::UINT msg, int id, int code) {
  for (const Note& n : g_notes)
    if (n.msg == msg && n.id == id && n.code == code) return true;
  return false;
}

class WinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_notes.clear();
    g_texts.clear();
  }
  void TearDown() override {
    EXPECT_TRUE(driver.Errors().empty()) << driver.Errors().front();
    // Leave no window behind for the next test.
    while (win::HWND top = win::FindWindowA(nullptr, nullptr)) win::DestroyWindow(top);
    driver.RunUntilIdle();
  }
  win::HeadlessDriver driver;
};

// A dialog with the usual kinds of controls; ids: 100 edit, 101 upper-case edit, 102 check box,
// 103/104/105 radio group, 106 combo (drop-list), 107 list box, 108 Save (default), IDOK, IDCANCEL,
// 110 label "&Name:" before 100.
inline std::vector<std::uint8_t> SampleTemplate(win::DWORD extraStyle = 0) {
  using namespace win;
  DialogTemplateWriter t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | extraStyle, 10, 10, 200, 150, "Sample");
  t.AddItem(0x82, "&Name:", 110, 5, 5, 40, 10, SS_LEFT | WS_GROUP);
  t.AddItem(0x81, "", 100, 50, 5, 100, 12, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL);
  t.AddItem(0x81, "", 101, 50, 20, 100, 12, WS_BORDER | WS_TABSTOP | WS_GROUP | ES_UPPERCASE);
  t.AddItem(0x80, "&Active", 102, 5, 35, 60, 10, WS_TABSTOP | WS_GROUP | BS_AUTO3STATE);
  t.AddItem(0x80, "&Red", 103, 5, 50, 40, 10, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
  t.AddItem(0x80, "&Green", 104, 50, 50, 40, 10, BS_AUTORADIOBUTTON);
  t.AddItem(0x80, "&Blue", 105, 95, 50, 40, 10, BS_AUTORADIOBUTTON);
  t.AddItem(0x85, "", 106, 5, 65, 100, 60, WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST | WS_VSCROLL);
  t.AddItem(0x83, "", 107, 110, 65, 80, 40, WS_TABSTOP | WS_GROUP | LBS_NOTIFY);
  t.AddItem(0x80, "&Save", 108, 5, 130, 40, 14, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON);
  t.AddItem(0x80, "OK", IDOK, 50, 130, 40, 14, WS_TABSTOP | WS_GROUP);
  t.AddItem(0x80, "Cancel", IDCANCEL, 95, 130, 40, 14, WS_TABSTOP | WS_GROUP);
  return t.Bytes();
}

}  // namespace wintest
