// The model's option pairs: each known name sets one setting (see ApplyModelOptions).
#include "model/model_options.h"

#include <cctype>

#include "config/connection_settings.h"
#include "config/settings.h"
#include "model/model.h"

namespace varo {
namespace {

// The predefined button class of dialog templates (the core names it without the window layer).
constexpr unsigned kButtonAtom = 0x80;

bool IsStandardButton(const ControlClass& c) {
  // A control class is either a numeric atom or a class name; the atom 0x80 and the name BUTTON in
  // any letter case both count as the standard button.
  if (const unsigned* atom = std::get_if<unsigned>(&c)) return *atom == kButtonAtom;
  return NamesEqual(std::get<std::string>(c), "BUTTON");
}

void ApplyFieldHelp(Settings& s) {
  for (ControlRole role :
       {ControlRole::PushButton, ControlRole::CheckBox, ControlRole::RadioButton, ControlRole::GroupBox}) {
    ControlClass& c = s.controlClasses[static_cast<int>(role)];
    // Only standard button classes become TAVButton; a role already given another class keeps it.
    if (IsStandardButton(c)) c = std::string("TAVButton");
  }
  const std::string& about = s.DialogName(NamedDialog::About);
  // An empty About name counts as not ending in B. Example: an About named ABOUTB leaves every
  // name unchanged; one named ABOUT becomes ABOUTS, and every other dialog name gains an S too.
  const bool aboutEndsInB = !about.empty() && std::toupper(static_cast<unsigned char>(about.back())) == 'B';
  if (!aboutEndsInB) {
    for (std::string& name : s.dialogNames) name += 'S';
  }
}

}  // namespace

void ApplyModelOptions(const DataModel& model, Settings& s) {
  // Options apply in file order with exact, case-sensitive name matches; unknown names are
  // ignored, and for a repeated name the later value normally wins.
  for (const ModelOption& option : model.options) {
    const std::string& n = option.name;
    const std::string& v = option.value;
    if (n == "USE_FOR_UPDATE_CLAUSE") {
      s.useForUpdateClause = OptionIsTrue(v);
    } else if (n == "ODBC_LOGIN") {
      s.odbcLogin = OptionIsTrue(v);
    } else if (n == "ODBC_TRUNC_SPACES") {
      // Stores 4 or 0 rather than 1 or 0.
      s.odbcTruncSpaces = OptionIsTrue(v) ? 4 : 0;
    } else if (n == "ORDER_BY_IN_MEMORY") {
      s.orderByInMemory = OptionIsTrue(v);
    } else if (n == "DISABLE_RESET_AFTER_STORE") {
      s.disableResetAfterStore = OptionIsTrue(v);
    } else if (n == "MULTI_PART_INDEXES") {
      // An empty value reads as 0, so only a value starting with M or A, in either case, turns the
      // setting on.
      const char first = v.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
      s.multiPartIndexes = first == 'M' || first == 'A';
    } else if (n == "RECLIST_CACHE_SIZE") {
      s.recListCacheSize = LeadingNumber(v);
    } else if (n == "DATE_FORMAT") {
      // An empty format keeps the previous one, whereas an empty FONT_NAME clears the font name.
      if (!v.empty()) s.dateFormat = v;
    } else if (n == "TIME_FORMAT") {
      if (!v.empty()) s.timeFormat = v;
    } else if (n == "TIMESTAMP_FORMAT") {
      if (!v.empty()) s.timeStampFormat = v;
    } else if (n == "FONT_NAME") {
      s.fontName = v;
    } else if (n == "FONT_SIZE") {
      s.fontSize = LeadingNumber(v);
    } else if (n == "FIELD_HELP") {
      if (!v.empty()) s.fieldHelp = OptionIsTrue(v);
    }
  }
  // Runs after the whole loop, so the position of FIELD_HELP among the options does not matter,
  // and an empty FIELD_HELP leaves whatever fieldHelp already held.
  if (s.fieldHelp) ApplyFieldHelp(s);
}

void ApplyModelOptions() { ApplyModelOptions(GlobalModel(), GlobalSettings()); }

void ApplyModelConnectionDefaults(const DataModel& model, ConnectionSettings& settings) {
  // An empty model user keeps the current user name, but password and database name are always
  // overwritten, even with empty text; the cuts at 31 and 63 characters mean a 70-character model
  // name keeps its first 63.
  if (!model.defaultUser.empty()) settings.userName = model.defaultUser.substr(0, 31);
  settings.password = model.defaultPassword.substr(0, 31);
  settings.databaseName = model.name.substr(0, 63);
}

}  // namespace varo
