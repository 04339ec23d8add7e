// The catalogue of the generated forms' templates: built once after the model is loaded, one entry
// per template ("Edit_" + entity for a form or a tab container, "Edit_" + entity + "__" + n for
// page n of a tabbed form), and searched by exact name.
#pragma once

#include <string_view>

#include "forms/templates/dlg_template.h"
#include "model/model.h"

namespace varo {

// Builds every template of the model's generated forms (entities whose formKind is empty), in
// model order. Replaces a catalogue built before.
void BuildFormCatalogue(const DataModel& model);
// The template of that name (case-sensitive), or null.
const DlgTemplate* FindFormTemplate(std::string_view name);
int FormCatalogueSize();
// Forgets the catalogue (tests, end of run).
void ClearFormCatalogue();

}  // namespace varo
