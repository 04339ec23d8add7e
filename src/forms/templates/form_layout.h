// Form layout from the model: the dialog templates of an entity's edit form. A form without
// secondary pages is one top-level template; a form with pages is a tab container (the tab control
// and the command area) plus one child template per page. Runs once per entity at start-up.
#pragma once

#include <string>

#include "forms/templates/dlg_template.h"
#include "model/model.h"

namespace varo {

inline constexpr win::DWORD kFormStyle = 0x90CA0040;  // popup, visible, caption, system menu, minimise box, font
inline constexpr win::DWORD kPageStyle = 0x48000440;  // child, disabled, control, font
inline constexpr const char* kFormClass = "EditDlg";

struct FormPageSize {
  int width = 0, height = 0;
};

// Builds one template. page -1: the tab container; page 0 with tabMode off: a single top-level
// form; pages 0..n with tabMode on: child pages. *dividerY and *sharedWidth start at 0 for each
// entity and carry the main page's divider and the widest page to the later pages. Returns null
// when the template could not be allocated.
DlgTemplatePtr BuildFormPage(const Entity& entity, int page, bool tabMode, int* dividerY, int* sharedWidth);

// The width and height the page's attributes and relationship area need, without building.
FormPageSize MeasureFormPage(const Entity& entity, int page);

// The window title of a page and the label of its tab ("PAGE:" options of the model).
std::string FormPageTitle(const Entity& entity, int page);
std::string FormTabLabel(const Entity& entity, int page);

}  // namespace varo
