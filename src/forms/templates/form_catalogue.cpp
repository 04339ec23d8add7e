// The template catalogue of the generated forms.
#include "forms/templates/form_catalogue.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "forms/templates/form_layout.h"

namespace varo {
namespace {

struct Entry {
  std::string name;
  DlgTemplatePtr tmpl;
};

std::vector<Entry>& Catalogue() {
  // A function-local static, created on first use and shared by all calls.
  static std::vector<Entry> c;
  return c;
}

}  // namespace

void BuildFormCatalogue(const DataModel& model) {
  std::vector<Entry>& c = Catalogue();
  c.clear();
  // A negative templateCount is clamped to 0 so it cannot turn into a huge size_t.
  c.reserve(static_cast<std::size_t>(std::max(0, model.templateCount)));
  for (const Entity& e : model.entities) {
    if (!e.formKind.empty()) continue;
    // Reset for each entity and passed to every page build, so the container and its pages share
    // the values the earlier builds leave.
    int dividerY = 0, sharedWidth = 0;
    const std::string name = "Edit_" + e.name;
    if (e.pageCount == 0) {
      c.push_back({name, BuildFormPage(e, 0, false, &dividerY, &sharedWidth)});
      continue;
    }
    c.push_back({name, BuildFormPage(e, -1, true, &dividerY, &sharedWidth)});
    // Pages run from 0 to pageCount inclusive: with pageCount 2, entity X gives Edit_X, then
    // Edit_X__0, Edit_X__1 and Edit_X__2.
    for (int p = 0; p <= e.pageCount; ++p)
      c.push_back({name + "__" + std::to_string(p), BuildFormPage(e, p, true, &dividerY, &sharedWidth)});
  }
}

const DlgTemplate* FindFormTemplate(std::string_view name) {
  // A linear search; if two entries share a name, the first one wins.
  for (const Entry& e : Catalogue())
    if (e.name == name) return e.tmpl.get();
  return nullptr;
}

int FormCatalogueSize() { return static_cast<int>(Catalogue().size()); }
void ClearFormCatalogue() { Catalogue().clear(); }

}  // namespace varo
