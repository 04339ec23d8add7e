// How commands open the forms' windows: the live edit form and the view window.
#include "app/form_openers.h"

#include <memory>

#include "expr/evaluator.h"
#include "expr/expression.h"
#include "forms/edit/edit_dlg.h"
#include "forms/windows/view_dlg.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "sys/text_compare.h"
#include "win/win.h"

namespace varo {
namespace {

// The ORDER BY part of an entity's view clause ("" when it has none).
std::string OrderPart(const std::string& viewClause) {
  for (size_t i = 0; i + 8 <= viewClause.size(); ++i) {
    if (sys::EqualsNoCase(std::string_view(viewClause).substr(i, 8), "ORDER BY")) return viewClause.substr(i);
  }
  return {};
}

}  // namespace

bool OpenEntityEditForm(win::HWND owner, Entity& entity) {
  OpenEditForm(std::make_unique<TDBRecord>(entity), 0, owner);
  return true;
}

bool OpenEntityViewWindow(win::HWND owner, Entity& entity, const std::string& where) {
  auto list = std::make_unique<TDBRecList>(entity);
  // A failed query has told the user already (the list's own box); the window is not opened.
  if (!list->LoadWhere(where.empty() ? OrderPart(entity.viewClause) : where, "", nullptr)) return true;
  OpenViewWindow(owner, nullptr, nullptr, std::move(list), &entity, true);
  return true;
}

bool EvaluateOnRecord(TDBRecord* record, const std::string& expression) {
  if (!record || !record->GetEntity()) return false;
  TExpression compiled;
  if (!compiled.Compile(*record->GetEntity(), expression)) return false;
  std::string out;
  return EvaluateToText(compiled, *record, out, 12 /* VARCHAR */, 8191, 0);
}

}  // namespace varo
