// The field command ("->") and the run buttons: both hand the record to outside programs through
// the field-values file "~FLDVALS.TMP".
//
// The file is created afresh with owner-only permissions and never through a link, so that a file
// or link another user left under that name cannot receive the record or redirect the write; an
// old file of our own is replaced. Command lines are split into program and arguments before a
// field value is put into them, and programs are started without a shell, so a value can never
// become part of a command.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "config/ui_hooks.h"
#include "forms/dialogs/app_services.h"
#include "forms/edit/edit_commands.h"
#include "forms/edit/edit_dlg.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "sys/process.h"
#include "sys/profile.h"
#include "sys/user_folders.h"
#include "win/win.h"

namespace varo {

namespace edit {

std::string FieldValuesText(TDBRecord& record, unsigned long window) {
  const Entity& e = *record.GetEntity();
  std::string out = "TABLE " + e.name + "\n";
  for (size_t i = 0; i < e.attributes.size(); ++i) {
    const Attribute& a = e.attributes[i];
    if (a.shadow) continue;
    const std::string& value = record.Value(static_cast<int>(i));
    std::string v;
    v.reserve(value.size());
    for (size_t k = 0; k < value.size(); ++k) {
      if (value[k] == '\r' && k + 1 < value.size() && value[k + 1] == '\n') continue;  // CR of CR LF
      v += value[k];
      // Every line after the first is a continuation: a value can never start a line of its own.
      if (value[k] == '\n') v += '*';
    }
    out += a.name + "=" + v + "\n";
  }
  out += "ENDREC\n";
  out += "HWINDOW " + std::to_string(window) + "\n";
  return out;
}

bool WriteOwnerOnlyFile(const std::string& path, const std::string& text) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    // Only a regular file of our own is replaced; a link or another user's file is left alone.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if (::unlink(path.c_str()) != 0) return false;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(path.c_str());
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return ::close(fd) == 0;
}

std::string FieldCommandName(const std::string& picture) {
  std::string name = picture;
  if (!picture.empty() && picture[0] == '@') {
    const size_t blank = picture.find(' ');
    if (blank == std::string::npos) return {};
    const size_t start = picture.find_first_not_of(' ', blank);
    name = start == std::string::npos ? std::string() : picture.substr(start);
  }
  const size_t comma = name.find(',');
  if (comma != std::string::npos) name.resize(comma);
  return name;
}

FieldCommand ParseFieldCommand(const std::string& iniValue, const std::string& value) {
  FieldCommand c;
  std::string command = iniValue;
  size_t digits = 0;
  while (digits < command.size() && command[digits] >= '0' && command[digits] <= '9') ++digits;
  if (digits > 0 && digits < command.size() && command[digits] == ',') {
    c.showMode = std::atoi(command.substr(0, digits).c_str());
    command = command.substr(digits + 1);
  }
  const sys::CommandLine line = sys::ParseCommandLine(command);
  c.program = line.program;
  for (const std::string& arg : line.arguments) {
    // One pass, so that a "%f" inside the value is never replaced in turn.
    std::string out;
    for (size_t k = 0; k < arg.size(); ++k) {
      if (arg[k] == '%' && k + 1 < arg.size() && (arg[k + 1] == 'F' || arg[k + 1] == 'f')) {
        out += value;
        ++k;
      } else {
        out += arg[k];
      }
    }
    c.arguments.push_back(out);
  }
  c.display = c.program;
  for (const std::string& a : c.arguments) c.display += " " + a;
  return c;
}

}  // namespace edit

bool TEditDlg::WriteFieldValues(const std::string& path) {
  return edit::WriteOwnerOnlyFile(path, edit::FieldValuesText(*record_, static_cast<unsigned long>(hwnd_)));
}

void TEditDlg::OnOpenUp(int i) {
  SetMessage("");
  if (!ReadRecord()) return;
  const Attribute& a = entity_->attributes[static_cast<size_t>(i)];
  if (!WriteFieldValues("~FLDVALS.TMP")) {
    ShowMessageBox("Could not open temporary ~FLDVALS.TMP", "Run", mb::kOk | mb::kIconExclamation);
    return;
  }
  const std::string name = edit::FieldCommandName(a.flags);
  if (name.empty()) {
    ShowMessageBox("No command specified in picture clause", a.label, mb::kOk | mb::kIconExclamation);
    return;
  }
  const std::string config = ConfigurationPath();
  const std::string iniValue = config.empty() ? std::string() : sys::GetPrivateProfileString("Exec", name, "", config);
  if (iniValue.empty()) {
    ShowMessageBox("No command for this button in the INI file", a.label, mb::kOk | mb::kIconExclamation);
    return;
  }
  const edit::FieldCommand command = edit::ParseFieldCommand(iniValue, record_->Value(i));
  SetStatusText("Running: %s", command.display.c_str());
  const sys::ProcessResult r = sys::StartProcess(command.program, command.arguments, sys::WaitMode::NoWait);
  if (!r.started) ShowMessageBox(command.display, "Could not run command", mb::kOk | mb::kIconExclamation);
}

void TEditDlg::OnRunButton(int n) {
  SetMessage("");
  if (!ReadRecord()) return;
  std::string dir = sys::GetProfileString("VARO", "InstallPath", "");
  // Without one, the user's own runtime folder: a fixed name in the shared /tmp could be taken first.
  if (dir.empty()) dir = sys::UserRuntimeFolder().value_or("");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!WriteFieldValues((std::filesystem::path(dir) / "~FLDVALS.TMP").string())) {
    ShowMessageBox("Could not open temporary ~FLDVALS.TMP", "Run", mb::kOk | mb::kIconExclamation);
    return;
  }
  std::string menuFile;
  if (UserRightsInForce() && Services().userMenuFile) menuFile = Services().userMenuFile();
  if (menuFile.empty()) menuFile = (std::filesystem::path(ApplicationDirectory()) / "menu.ini").string();
  const std::string key = entity_->name + ":" + std::to_string(n);
  const std::string commands = sys::GetPrivateProfileString("Run", key, "", menuFile);
  if (commands.empty()) {
    ShowMessageBox("No command specified in .INI file", "Cannot run command", mb::kOk | mb::kIconExclamation);
    return;
  }
  if (!Services().runFormCommands) {
    ShowMessageBox("Cannot run command: " + commands, "Run", mb::kOk | mb::kIconExclamation);
    return;
  }
  // Each command that fails shows its own box.
  (void)RunFormCommands(hwnd_, commands, record_.get());
}

}  // namespace varo
