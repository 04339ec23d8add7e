// Applying the model file's option pairs to the settings.
#pragma once

namespace varo {

struct DataModel;
struct Settings;

// Applies the option pairs of `model` in file order (names compared exactly; a later pair wins),
// then, when field help is on, switches the button classes of the forms to "TAVButton" and the
// named dialogs to their "S" templates.
void ApplyModelOptions(const DataModel& model, Settings& settings);
// The same on the global model and settings.
void ApplyModelOptions();

}  // namespace varo
