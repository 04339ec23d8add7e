// Laying out one attribute of a generated form: which kind of control it becomes (check box,
// combo box, radio group, display-only static or edit), the one-letter picture flags, the width of
// its control, and the items that place it (label, value control, side button, picture frame).
// All positions and sizes are dialog units; the metrics come from GlobalSettings().screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forms/templates/dlg_template.h"
#include "model/model.h"

namespace varo {

// Control ids of the generated forms.
namespace formid {
inline constexpr int kLabel = 2000, kValue = 3000, kExpand = 4000, kBrowse = 5000, kOpenUp = 6000, kPicture = 7000;
inline constexpr int kRelLabel = 10000, kLookup = 11000, kToOne = 12000, kView = 13000, kRelList = 14000,
                     kListAdd = 15000, kListEdit = 16000, kListDelete = 17000, kListCount = 18000;
inline constexpr int kRunFirst = 19500, kRunLast = 19549, kRadioBase = 20000, kRadioStep = 500, kTabControl = 21000;
inline constexpr int kFirst = 110, kPrevious = 111, kNext = 112, kLast = 113, kMessageLine = 140;
inline constexpr int kSave = 100, kFind = 101, kDelete = 102, kReset = 103, kPrint = 104, kRefresh = 105, kCancel = 2,
                     kHelp = 106, kClosePage = 107, kImport = 200;
// The second id the Cancel button has carried in older forms: routed and hinted as kCancel.
inline constexpr int kCancelAlt = 138;
inline constexpr int kDivider = -1;
}  // namespace formid

enum class AttributeKind { CheckBox, ComboBox, RadioGroup, DisplayOnly, Edit };

// The one-letter flags of a picture that begins with "@", up to its first blank.
struct PictureFlags {
  bool combo = false;            // M
  bool radioGroup = false;       // G
  bool editable = false;         // E
  bool radioFromLength = false;  // R
  bool upper = false;            // !
  bool lower = false;            // .
  bool openUp = false;           // Z
  bool expand = false;           // N
  bool browse = false;           // B
  bool pictureFrame = false;     // P
};
PictureFlags ParsePictureFlags(std::string_view picture);
bool IsPasswordPicture(std::string_view picture);  // the whole picture is "@PASSWORD"
bool IsNoShowPicture(std::string_view picture);    // the whole picture is "NOSHOW"

AttributeKind KindOf(const Attribute& a);
bool IsLabelled(const Attribute& a);

// Width of the attribute's control for a page `pageWidth` wide (an explicit width wins).
int ControlWidth(const Attribute& a, int pageWidth);

// Where the layout stands while it places attributes: the right end of the last control, the row
// and the lowest edge so far.
struct LayoutCursor {
  int x = 0, rowY = 0, bottom = 0;
};

// Placement of one attribute. With a null template it only measures (cursor and widths move as
// they would, no items, no warnings). `relButtonPlaced` has one flag per relationship of the
// entity; `pictureBottoms` collects the lower edges of picture frames.
struct PlaceContext {
  DlgTemplate* tmpl = nullptr;
  std::uint16_t* size = nullptr;
  int pageWidth = 0;
  const Entity* entity = nullptr;
  std::vector<bool>* relButtonPlaced = nullptr;
  std::vector<int>* pictureBottoms = nullptr;
  int maxRight = 0;      // widest right edge seen (measuring)
  int itemsLeftOut = 0;  // items the template had no room for (it holds at most 65,535 bytes)
};
void PlaceAttribute(PlaceContext& ctx, LayoutCursor& cur, const Attribute& a, int index);

// Adds an item through the class table; quietly does nothing when measuring.
void AddItem(PlaceContext& ctx, ControlRole role, const std::string& text, int id, int x, int y, int cx, int cy,
             win::DWORD style);
void AddItem(PlaceContext& ctx, const ControlClass& cls, const std::string& text, int id, int x, int y, int cx, int cy,
             win::DWORD style);

}  // namespace varo
