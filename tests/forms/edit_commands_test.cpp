// The edit form's other record commands: walking the records (database and list), find by example,
// the field command with its field-values file, and the printed screen dump.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "config/preferences.h"
#include "edit_fixture.h"
#include "forms/dialogs/app_services.h"
#include "forms/edit/edit_commands.h"
#include "forms/edit/screen_dump.h"
#include "forms/templates/attribute_layout.h"
#include "records/record.h"
#include "records/record_list.h"
#include "forms/edit/edit_values.h"
#include "support/backend_suite.h"
#include "values/picture.h"
#include "win/win.h"

namespace varo::testing {
namespace {

#define CMD_SUITE VARO_BACKEND_SUITE(EditCommands)
#define CMD_TEST(name) TEST_F(CMD_SUITE, name)
class CMD_SUITE : public EditFormTest {
 protected:
  // Inserts customers numbered 1 to count, each named "C" plus its number, active and at level 0;
  // Customers(3) gives C1, C2 and C3, and the navigation tests compare names to these.
  void Customers(int count) {
    for (int i = 1; i <= count; ++i)
      Exec("INSERT INTO " + Table("cust") + " (CustNo, Name, Active, Level) VALUES (" + std::to_string(i) + ", 'C" +
           std::to_string(i) + "', 1, 0)");
  }
};

// Runs a shell command and returns what it wrote to standard output, read in 4096-byte chunks;
// standard error is not captured, the exit status is ignored, and if popen fails the result is
// empty.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Starts on customer 2 of 3, so the first Next reaches the last record and the second Next has
// nowhere to go.
CMD_TEST(NavigationInTheDatabaseStopsAtTheEnds) {
  Customers(3);
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "2"));
  ASSERT_NE(f, nullptr);
  struct Step {
    int button;
    std::string name, message;
  };
  // Each step gives a button, the Name expected afterwards and the message expected; for example
  // Next from C3 keeps C3 and sets the message, and the following First lands on C1 with the
  // message empty again.
  const Step steps[] = {
      {formid::kNext, "C3", ""},  {formid::kNext, "C3", "No more records in this direction"},
      {formid::kFirst, "C1", ""}, {formid::kPrevious, "C1", "No more records in this direction"},
      {formid::kLast, "C3", ""},
  };
  for (const Step& s : steps) {
    // The button id is streamed into each expectation below so a failure names the step.
    Press(f, s.button);
    EXPECT_EQ(driver_.Text(Value(f, "Name")), s.name) << s.button;
    EXPECT_EQ(f->Message(), s.message) << s.button;
    EXPECT_EQ(f->EditState(), EditFormState::kShowing);
  }
}

// Forty rows give the opener list enough records to check that Last reads the whole list before it
// moves.
CMD_TEST(NavigationThroughTheOpenerList) {
  Customers(40);
  TDBRecList list(E("cust"));
  TDBRecord example(E("cust"));
  // The example record is left empty, so the list holds every customer.
  ASSERT_TRUE(list.Find("CustNo", example));
  ASSERT_NE(list.RecordAt(0), nullptr);
  const win::HWND h = OpenEditForm(std::make_unique<TDBRecord>(*list.RecordAt(0)), nullptr, nullptr, &list, 1, 0, -1);
  driver_.RunUntilIdle();
  TEditDlg* f = EditFormOf(h);
  ASSERT_NE(f, nullptr);
  Press(f, formid::kPrevious);  // from no position: the first record
  EXPECT_EQ(f->OpenerPosition(), 0);
  Press(f, formid::kPrevious);
  EXPECT_EQ(f->Message(), "No more records in the list in this direction");
  Press(f, formid::kNext);
  EXPECT_EQ(driver_.Text(Value(f, "Name")), "C2");
  Press(f, formid::kLast);  // reads the rest of the list first
  EXPECT_EQ(driver_.Text(Value(f, "Name")), "C40");
  EXPECT_FALSE(list.RowsPending());
  Press(f, formid::kNext);
  EXPECT_EQ(f->Message(), "No more records in the list in this direction");
  // Reaching the end of the list must leave Cancel enabled.
  EXPECT_TRUE(win::IsWindowEnabled(win::GetDlgItem(f->Window(), formid::kCancel)));
}

// Customers 2 and 3 are renamed "Same", so "C1" matches one row, "Nobody" none and "Same" two;
// warnOnFind asks before a search with no field filled, and skipListBoxIfSingleFind shows a single
// match in the form instead of a list.
CMD_TEST(FindByExample) {
  Customers(3);
  Run("UPDATE " + Table("cust") + " SET Name = 'Same' WHERE CustNo > 1");
  UserPreferences().warnOnFind = 1;
  UserPreferences().skipListBoxIfSingleFind = 1;
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  // Nothing filled: the warning, and No stops the search.
  answers_ = {mb::kIdNo};
  // The fixture's message box hook answers from answers_, so this find gets No and must stop
  // without opening the "Found: " window.
  Press(f, formid::kFind);
  ASSERT_EQ(boxes_.size(), 1u);
  // rfind with position 0 checks that the box text begins with this sentence.
  EXPECT_EQ(boxes_[0].text.rfind("You have not filled out any fields", 0), 0u);
  EXPECT_EQ(driver_.FindWindowByTitle("Found: "), 0u);
  // One match with the list skipped: the form shows it.
  Type(f, "Name", "C1");
  Press(f, formid::kFind);
  EXPECT_EQ(driver_.Text(Value(f, "CustNo")), "1");
  EXPECT_EQ(f->EditState(), EditFormState::kShowing);
  // No match.
  Press(f, formid::kReset);
  Type(f, "Name", "Nobody");
  Press(f, formid::kFind);
  EXPECT_EQ(f->Message(), "Record not found");
  // Several: the find window lists them.
  Type(f, "Name", "Same");
  Press(f, formid::kFind);
  bool listed = false;
  // Only a visible window whose title begins with "Found: " counts as the list of matches.
  for (const win::WindowSnapshot& w : driver_.Snapshot().windows)
    if (w.title.rfind("Found: ", 0) == 0 && w.visible) listed = true;
  EXPECT_TRUE(listed);
}

// FieldValuesText writes "TABLE" and the table name, then one "name=value" line per field; each
// further line of a value begins with "*", whether it was broken by CR LF or LF.
CMD_TEST(FieldValuesFileKeepsEveryValueOnItsOwnLines) {
  TDBRecord r(E("cust"));
  r.SetNewValue("CustNo", "1");
  r.SetNewValue("Notes", "line one\r\nline two\nENDREC");
  const std::string text = edit::FieldValuesText(r, 42);
  EXPECT_EQ(text.rfind("TABLE " + E("cust").name + "\nCustNo=1\n", 0), 0u);
  // A value line that reads "ENDREC" is written as "*ENDREC", so it cannot be taken for the
  // record's closing line.
  EXPECT_NE(text.find("\nNotes=line one\n*line two\n*ENDREC\n"), std::string::npos);
  // The last 19 characters are the line break, "ENDREC", another break, and "HWINDOW" with the 42
  // passed above.
  EXPECT_EQ(text.substr(text.size() - 19), "\nENDREC\nHWINDOW 42\n");
}

CMD_TEST(FieldValuesFileIsOwnerOnlyAndNeverFollowsALink) {
  const std::string path = dir_.File("~FLDVALS.TMP");
  const std::string target = dir_.Write("elsewhere.txt", "keep");
  // A link at the file's path makes WriteOwnerOnlyFile fail, and the file it points to must keep
  // its text.
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  EXPECT_FALSE(edit::WriteOwnerOnlyFile(path, "secret"));
  EXPECT_EQ(dir_.Read("elsewhere.txt"), "keep");
  ::unlink(path.c_str());
  dir_.Write("~FLDVALS.TMP", "old");  // an old file of ours is replaced
  ::chmod(path.c_str(), 0644);
  // A regular file already at the path, even one readable by others, is overwritten.
  ASSERT_TRUE(edit::WriteOwnerOnlyFile(path, "new"));
  EXPECT_EQ(dir_.Read("~FLDVALS.TMP"), "new");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Masking with 0777 keeps only the permission bits, which must allow the owner alone to read and
  // write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The value holds a space, a double quote and a semicolon; it must reach the program whole, and no
// file named "injected" may appear.
CMD_TEST(FieldCommandGetsTheValueAsOneArgument) {
  const std::string hostile = "a b\"; touch injected";
  // The number before the comma becomes showMode, the first word the program, and %F is replaced
  // by the value as a single argument.
  const edit::FieldCommand c = edit::ParseFieldCommand("2,touch %F", hostile);
  EXPECT_EQ(c.showMode, 2);
  EXPECT_EQ(c.program, "touch");
  ASSERT_EQ(c.arguments.size(), 1u);
  EXPECT_EQ(c.arguments[0], hostile);
  // %f and %F are both replaced in one pass, so the "%F" that the value puts in is not replaced
  // again: "%f-%F" with "%F" becomes "%F-%F".
  EXPECT_EQ(edit::ParseFieldCommand("x %f-%F", "%F").arguments.at(0), "%F-%F");  // one pass
  // FieldCommandName takes the name after "@Z " up to the comma; "@Z" alone gives an empty name,
  // and text without "@Z" is returned whole.
  EXPECT_EQ(edit::FieldCommandName("@Z notes,1"), "notes");
  EXPECT_EQ(edit::FieldCommandName("@Z"), "");
  EXPECT_EQ(edit::FieldCommandName("plain"), "plain");

  // Through the form's "->" button: the program runs with the value as its only argument.
  const std::string ini = dir_.Write("shop.ini", "[Exec]\nnotes=touch %F\n");
  Services().configurationPath = [ini] { return ini; };
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  Type(f, "Notes", hostile);
  const int notes = f->GetEntity().AttributeIndex(FindAttribute(f->GetEntity(), "Notes"));
  // A field's command button has the id kOpenUp plus the field's index in the entity.
  Press(f, formid::kOpenUp + notes);
  // gtest builds the streamed text only when the check fails, which is when boxes_ has an entry.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  // touch runs in the current directory, which the fixture moved to dir_, so it creates a file
  // named by the whole value.
  const std::string made = dir_.File(hostile);
  // Polls for up to 100 times 50 ms, since the test does not count on the program having finished
  // when Press returns.
  for (int i = 0; i < 100 && !std::filesystem::exists(made); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(made));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("injected")));
  // The form also writes the field-values file under this name in the current directory, with the
  // value on its line.
  EXPECT_NE(dir_.Read("~FLDVALS.TMP").find("Notes=" + hostile + "\n"), std::string::npos);
}

// 900 numbered words make the Notes value long enough for a second page; LASTWORD at its end shows
// that the text after the page break is printed too.
CMD_TEST(ScreenDumpPrintsEveryFieldWithPageBreaks) {
  std::vector<edit::ScreenDumpRow> rows = {{"CustNo", "1"}, {"Name", "Ann"}};
  std::string longText;
  for (int i = 0; i < 900; ++i) longText += "word" + std::to_string(i) + " ";
  rows.push_back({"Notes", longText + "LASTWORD"});
  const std::string pdf = dir_.File("dump.pdf");
  const int pages = edit::RenderScreenDump(pdf, "Customer Screen Dump", rows);
  EXPECT_GE(pages, 2);
  // pdfinfo and pdftotext must be on the PATH; pdfinfo reports the page count on a "Pages:" line.
  const std::string info = Shell("pdfinfo '" + pdf + "'");
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  // The 6 skips "Pages:", and atoi skips the spaces before the number.
  EXPECT_EQ(std::atoi(info.c_str() + at + 6), pages);
  const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("Customer Screen Dump"), std::string::npos);
  EXPECT_NE(text.find("CustNo"), std::string::npos);
  EXPECT_NE(text.find("Ann"), std::string::npos);
  EXPECT_NE(text.find("LASTWORD"), std::string::npos);
}

CMD_TEST(PrintButtonSavesThePrintOutAsAPdfFile) {
  win::SetPrintQueueSource([] { return std::vector<std::string>{}; });  // no queue: "PDF file" only
  Customers(1);
  // Kind 'W', Level 2 and Mailing 0 are stored as codes, and the checks below expect their shown
  // text.
  Run("UPDATE " + Table("cust") +
      " SET Notes = 'first line second line', Kind = 'W', Level = 2, "
      "Since = '2024-03-15', Mailing = 0 WHERE CustNo = 1");
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  // A name typed without ".pdf" gets it, also when it holds a dot of its own.
  for (const char* typed : {"dump", "dump v1.2", "upper.PDF"}) {
    SCOPED_TRACE(typed);
    // Only "upper.PDF" already ends in pdf, so it is expected unchanged; "dump v1.2" must become
    // "dump v1.2.pdf" even though it holds a dot.
    const std::string file = std::string(typed) + (std::string(typed) == "upper.PDF" ? "" : ".pdf");
    // The two handlers answer the two modal dialogs that Print opens in turn: the first is
    // confirmed with OK, the second gets the typed file name; they are registered again on each
    // pass.
    driver_.WhenModal([](win::HeadlessDriver& d) { d.Click(d.FindControl(d.TopModalDialog(), win::IDOK)); });
    driver_.WhenModal([typed](win::HeadlessDriver& d) { d.FileDialogChoose(d.TopModalDialog(), typed); });
    Press(f, formid::kPrint);
    EXPECT_EQ(f->Message(), "Print-out saved");
    EXPECT_TRUE(std::filesystem::exists(dir_.File(file))) << file;
  }
  // Puts back the default print queue source before the PDF of the first pass is read.
  win::SetPrintQueueSource(nullptr);
  const std::string text = Shell("pdftotext -layout '" + dir_.File("dump.pdf") + "' -");
  EXPECT_NE(text.find("Customer Screen Dump"), std::string::npos) << text;
  EXPECT_NE(text.find("first line second line"), std::string::npos) << text;
  // Labels and the values as the form shows them, calculated fields included.
  auto row = [&](const std::string& label, const std::string& value) {
    // Finds the label followed by a space, drops the label and the spaces and "|" after it, and
    // returns only as many characters as the expected value has; for "Kind   | Wholesale   ..." it
    // returns "Wholesale". A missing label gives a "<no ...>" text that names it in the failure.
    const size_t at = text.find(label + " ");
    if (at == std::string::npos) return std::string("<no " + label + ">");
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    line.erase(0, label.size());
    line.erase(0, line.find_first_not_of(" |"));
    return line.substr(0, value.size());
  };
  EXPECT_EQ(row("Orders", "0"), "0") << text;  // the calculated count, under its label
  // The dump uses the label "Orders", never the attribute name.
  EXPECT_EQ(text.find("OrderCount"), std::string::npos) << text;
  // Code W prints as its code-list text, Level 2 as Gold, the BIT values 1 and 0 as Yes and No.
  EXPECT_EQ(row("Kind", "Wholesale"), "Wholesale") << text;
  EXPECT_EQ(row("Level", "Gold"), "Gold") << text;
  EXPECT_EQ(row("Active", "Yes"), "Yes") << text;
  EXPECT_EQ(row("Mailing", "No"), "No") << text;
  // The expected date goes through the same conversion with an empty Date picture, so the check
  // follows whatever format that picture gives.
  const std::string since = SqlDateToDisplay("2024-03-15", EffectivePicture("", PictureKind::Date));
  EXPECT_EQ(row("Since", since), since) << text;
}

CMD_TEST(EveryFlowClearsTheMessageLineFirst) {
  Customers(1);
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  const Entity& e = f->GetEntity();
  const int notes = e.AttributeIndex(FindAttribute(e, "Notes"));
  // A wizard that does nothing keeps the import flow from showing the box that appears when no
  // wizard is set.
  Services().openImportWizard = [](win::HWND, const Entity*) {};
  // Registers a handler that closes the next modal dialog; Expand and Browse open one and would
  // otherwise wait on it.
  auto cancelModal = [&] { driver_.WhenModal([](win::HeadlessDriver& d) { d.Close(d.TopModalDialog()); }); };
  const std::pair<const char*, std::function<void()>> flows[] = {
      {"close page", [&] { f->OnClosePage(f->Window()); }},
      {"help", [&] { Press(f, formid::kHelp); }},
      {"import", [&] { Press(f, formid::kImport); }},
      {"expand",
       [&] {
         cancelModal();
         f->OnExpand(notes);
       }},
      {"browse",
       [&] {
         cancelModal();
         f->OnBrowse(notes);
       }},
      {"field command", [&] { f->OnOpenUp(notes); }},
      {"run button", [&] { f->OnRunButton(1); }},
      {"refresh", [&] { Press(f, formid::kRefresh); }},
  };
  for (const auto& [name, run] : flows) {
    SCOPED_TRACE(name);
    // Sets a message first so that an empty message afterwards shows that the flow cleared it.
    f->SetMessage("an old message");
    run();
    // Lets posted work finish before the message is read.
    driver_.RunUntilIdle();
    EXPECT_EQ(f->Message(), "");
  }
}

CMD_TEST(HelpPathBeginningWithASlashIsAbsolute) {
  // A stand-in for the desktop's opener records what it was asked to open.
  const std::string bin = dir_.File("bin");
  std::filesystem::create_directories(bin);
  // A script named xdg-open writes its first argument to the file "opened"; the PATH set below
  // puts its directory first so it is found before any other.
  dir_.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + dir_.File("opened") + "\"\n");
  ::chmod((bin + "/xdg-open").c_str(), 0755);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  std::filesystem::create_directories(dir_.File("topics"));
  dir_.Write("topics/customer.html", "<p>Customers</p>");
  const std::string appDir = dir_.File("app");
  std::filesystem::create_directories(appDir);
  // The application directory is somewhere else, so a path resolved against it would not match the
  // expected path.
  Services().applicationDirectory = [appDir] { return appDir; };
  // The HELP option for the entity gives the full path of the topic file.
  GlobalModel().options.push_back({"HELP:" + E("cust").name, dir_.File("topics/customer.html")});
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  Press(f, formid::kHelp);
  ::setenv("PATH", oldPath.c_str(), 1);
  // Any box, such as one saying the file was not found, fails the test.
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  EXPECT_EQ(dir_.Read("opened"), dir_.File("topics/customer.html"));
}

CMD_TEST(TimePickerShowsTheTimeByItsPicture) {
  Customers(1);
  Run("UPDATE " + Table("cust") + " SET CallAt = '14:05:09' WHERE CustNo = 1");
  TEditDlg* f = OpenOn(Load("cust", "CustNo", "1"));
  ASSERT_NE(f, nullptr);
  // The CallAt picture shows 14:05:09 on the 12-hour clock and drops the seconds.
  EXPECT_EQ(driver_.Text(Value(f, "CallAt")), "02:05 PM");  // "HH:MI AM"
  ASSERT_TRUE(f->ReadRecord());
  // Reading the record back still gives the seconds from the database, even though the picture
  // hides them.
  EXPECT_EQ(f->GetRecord()->Value("CallAt"), "14:05:09");
  struct Case {
    const char* picture;
    const char* format;
  };
  // Picture tokens map to picker tokens (HH24 to HH, HH and HH12 to hh, MI to mm, SS to ss, AM to
  // tt, DD, MM and YYYY to dd, MM and yyyy), and literal text goes in single quotes, including a
  // quoted "h" with the space before it.
  for (const Case& c : {Case{"HH24:MI:SS", "HH':'mm':'ss"}, Case{"HH:MI AM", "hh':'mm' 'tt"},
                        Case{"HH12.mm \"h\"", "hh'.'mm' h'"}, Case{"DD/MM/YYYY HH24:MI", "dd'/'MM'/'yyyy' 'HH':'mm"}})
    EXPECT_EQ(edit::TimePickerFormat(c.picture), c.format) << c.picture;
}

CMD_TEST(NumberFieldsRefuseEveryCharacterAboveNine) {
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  // The bytes are a UTF-8 é and euro sign; only the digits and the minus sign are kept.
  driver_.Type(Value(f, "CustNo"),
               "1x2\xC3\xA9"
               "3\xE2\x82\xAC-");  // x, e-acute, euro sign refused
  EXPECT_EQ(driver_.Text(Value(f, "CustNo")), "123-");
  TEditDlg* g = OpenBlank("ord");
  ASSERT_NE(g, nullptr);
  driver_.Type(Value(g, "Amount"),
               "1.5\xC2\xB2"
               "0e");  // superscript two and "e" refused
  // On the NUMERIC(12,2) amount the point is kept as well, giving "1.50".
  EXPECT_EQ(driver_.Text(Value(g, "Amount")), "1.50");
}

CMD_TEST(ImportWithoutTheWizardSaysSo) {
  TEditDlg* f = OpenBlank("cust");
  ASSERT_NE(f, nullptr);
  Press(f, formid::kImport);
  // Without the wizard service Import shows one box, captioned with the entity's title.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Customer");
  const Entity* seen = nullptr;
  Services().openImportWizard = [&](win::HWND, const Entity* e) { seen = e; };
  Press(f, formid::kImport);
  // With the service set, the wizard gets the form's own entity.
  EXPECT_EQ(seen, &f->GetEntity());
}

}  // namespace
}  // namespace varo::testing
