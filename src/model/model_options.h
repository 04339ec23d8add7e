// What the model sets in the settings: its option pairs, and its connection defaults.
#pragma once

namespace varo {

struct DataModel;
struct Settings;
struct ConnectionSettings;

// Applies the option pairs of `model` in file order (names compared exactly; a later pair wins),
// then, when field help is on, switches the button classes of the forms to "TAVButton" and the
// named dialogs to their "S" templates.
void ApplyModelOptions(const DataModel& model, Settings& settings);
// The same on the global model and settings.
void ApplyModelOptions();

// The model's connection defaults: user and password when the model names a default user (else the
// password default is still the model's), and the database name (the model's name).
void ApplyModelConnectionDefaults(const DataModel& model, ConnectionSettings& settings);

}  // namespace varo
