// TEditDlg: the live edit form of one entity. It owns a TDBRecord, shows its values in the controls
// that the layout built, reads edits back, colours fields, keeps the status-line hints, runs
// auto-find and auto-recalculation, shows related records in owner-data list views, and routes
// every command of the form to one of its operations (OnFirst ... OnBrowse, below; the dialog
// base's handlers first). Nothing derives from it: only what overrides a base is virtual.
// The record commands (navigate, store, find, delete, reset) run in RecordCommands, which holds
// no window: the form is its RecordCommandView and hands OnFirst ... OnReset on to it.
//
// Sections of the implementation, one file each:
//   edit_open.cpp       construction, opening, rights, activation, fonts, destruction
//   edit_routing.cpp    the form's and its pages' dialog procedures
//   edit_values.cpp     InitControls, RecordToControls, ControlsToRecord, ApplyPresets
//   edit_events.cpp     field events, AutoFind, AutoRecalc, LoadRecord, ResetRecord, focus
//   edit_colours.cpp    colouring and the status-line hints
//   edit_lists.cpp      related lists, list cells, list counts, NotifyOthers
//   edit_navigate.cpp   first / previous / next / last: the window's side (the opener list's displays)
//   edit_store.cpp      store (handed on) and the rest of the record commands' view (the record
//                       shown with its counts, alerts, the found list, closing)
//   edit_find_delete.cpp find, delete, reset (handed on), refresh, close page, help, import
//   record_commands.cpp the record commands without the window: navigate, store (keys changed,
//                       prompts, cascades, conflicts, transactions), find, delete, reset
//   edit_related.cpp    list add / edit / delete, view, lookup, to-one, expand, browse
//   edit_commands.cpp   field command ("->") and run buttons, the field-values file
//   edit_print.cpp      the printed screen dump
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/dialogs/base_dlg.h"
#include "forms/dialogs/page_set.h"
#include "forms/edit/record_commands.h"
#include "forms/windows/record_form.h"
#include "model/model.h"
#include "records/record.h"
#include "win/types.h"

namespace varo {

class TDBRecord;
class TDBRecList;
class TViewRecListBox;
class EditTransaction;
class TransactionScope;
class TSqlConnection;

class TEditDlg : public TBaseDlg, public TRecordForm, private RecordCommandView {
 public:
  // A form opened from a menu: `record` is taken over by the form.
  TEditDlg(std::unique_ptr<TDBRecord> record, int mode);
  // A form opened from a relationship list, a to-one button, or a view, lookup or find window.
  // The opener's record and list are borrowed; the position is the list's marked one (-1: none).
  TEditDlg(std::unique_ptr<TDBRecord> record, const Relationship* openerRelationship, TDBRecord* openerRecord,
           TDBRecList* openerList, int mode, int openerPosition = -1);
  ~TEditDlg() override;

  // Opens the form modeless over `parent` (the main window when 0); the window, or 0 (the object
  // is then already deleted when it was made with NewDialogObject).
  win::HWND Open(win::HWND parent = 0);

  // ---- The dialog base's handlers ----
  win::INT_PTR OnInitDialog(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnDestroy(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnActivate(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnClose(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnCtlColorStatic(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnCancel(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnHelp(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;
  win::INT_PTR OnImport(win::HWND);
  win::INT_PTR OnControlFocus(win::HWND, win::UINT, win::WPARAM, win::LPARAM) override;

  // ---- The form's operations ----
  TDBRecord* GetRecord() override;
  const Relationship* GetOpenerRelationship() override;
  void ResetRecord(int mode);
  void ShowRecordFrom(TDBRecord* record) override;
  void Redisplay(win::HWND window, bool refreshLists) override;
  void FocusFirstField() override;
  void SetButtons(win::HWND, int) override {}
  void SetEditState(win::HWND window, EditFormState state) override;
  win::INT_PTR OnCtlColorEdit(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  win::INT_PTR OnCtlColorDlg(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  void OnClosePage(win::HWND sender);
  void OnFirst();
  void OnPrevious();
  void OnNext();
  void OnLast();
  void OnStore();
  void OnFind();
  void OnDelete();
  void OnReset();
  void OnPrint();
  void OnRefresh();
  void OnListAdd(int r);
  void OnListEdit(int r);
  void OnListDelete(int r);
  void OnView(int r);
  void OnLookup(int r);
  void OnToOne(int r);
  void OnExpand(int i);
  void OnBrowse(int i);
  void OnOpenUp(int i);
  void OnRunButton(int n);
  void OnReportMessage();
  void OnListFocus(int r);
  void OnFieldChanged(int i);
  void OnFieldLeft(int i);
  void OnFieldEntered(int i);
  void OnComboEditUpdate(int i);
  void OnComboFocus(int i);
  void OnComboSelChange(int i);
  void InitControls();
  void ApplyPresets() override;
  void LoadRecord(int mode);
  void RecordToControls(win::HWND window, int page);
  bool ControlsToRecord(win::HWND window, int page);
  void ShowRecord();
  bool ReadRecord();
  void RefreshListCounts();
  void NotifyOthers() override;
  void SetAutoFindDone(bool done) override { autoFindDone_ = done; }
  void AutoFind(int i);
  void AutoRecalc(int i);

  // ---- State ----
  Entity& GetEntity() const { return *entity_; }
  win::HWND Window() const { return hwnd_; }
  EditFormState EditState() const { return editState_; }
  bool AutoFindDone() const { return autoFindDone_; }
  int OpeningMode() const { return mode_; }
  TDBRecord* OpenerRecord() const { return openerRecord_; }
  TDBRecList* OpenerList() const { return openerList_; }
  int OpenerPosition() const { return commands_->OpenerPosition(); }
  TDBRecList* RelatedList(int r) const;
  TViewRecListBox* RelatedBox(int r) const;
  TPageSet* Pages() const { return pages_.get(); }
  // The page whose window sent the message being handled (-1: the form window).
  int CurrentPage() const { return currentPage_; }

  // Controls: attribute and relationship controls live on their page when the form has pages.
  win::HWND Control(int page, int id) const;
  win::HWND AttributeControl(int i, int idBase) const;
  win::HWND RelationshipControl(int r, int idBase) const;
  std::string ControlText(win::HWND control) const;
  // The message line (id 140) of the form.
  void SetMessage(const std::string& text) override;
  std::string Message() const;
  // A message box captioned with the entity caption.
  int Ask(const std::string& text, unsigned flags) const override;

  // The form procedure and the page procedure (public for the window manager and the tests).
  static win::INT_PTR EditDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  static win::INT_PTR EditPageProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

  // Unsaved edits: the fields as the form shows them, noted whenever a record is loaded, shown
  // blank or stored; FieldsChanged tells whether the user changed any field since.
  std::vector<std::string> FormValues() const;
  void NoteShownValues() override;
  bool FieldsChanged() const;
  // Closing with unsaved edits asks "Save changes to this record?": true when the form may close
  // (No, or Yes and the store succeeded; the form may then be closed already by Auto_Close).
  bool ConfirmClose();
  // True when the record holds values read from the database (it was found, walked to or stored).
  bool RecordLoaded() const;
  // The record to search by example with: the form's record without the choice fields of a new
  // record that still show the default they were given (a default shown is no criterion the user
  // chose; a not-null one would hide every other record).
  std::unique_ptr<TDBRecord> SearchProbe() const override;

  // True when a relationship of this entity is shown as a list on the form (r is its index).
  bool IsListRelationship(int r) const;
  bool RecordExists();

 protected:
  // Message routing shared by the form and its pages; `handled` tells whether an operation took it.
  win::INT_PTR Route(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, bool* handled);
  win::INT_PTR RouteCommand(win::HWND hwnd, int id, int code, win::LPARAM lParam, bool* handled);
  win::INT_PTR RouteNotify(win::HWND hwnd, const win::NMHDR* hdr, win::LPARAM lParam, bool* handled);
  void ApplyFonts();
  void ApplyMandatoryLabelFonts();
  // The brush of the form's background (the entity's colour, else the user's window background).
  win::HBRUSH BackgroundBrush() const;
  void ApplyRights();
  void ApplySaveRule();
  // The value a read of the form would write into attribute i; false when it writes none.
  bool ReadControlValue(int i, std::string& out) const;
  // Stores the record (the "&Save" flow); true when it was stored.
  bool StoreRecord();
  void CreateRelatedLists();
  void FillListCell(int r, win::LPARAM lParam);
  void UpdateListCount(int r);
  void PrepareNewRelated(int r, TDBRecord& related);
  std::unique_ptr<TDBRecList> NewOrderedList() const;
  std::string OrderColumns() const;
  bool WriteFieldValues(const std::string& path);

  win::HWND hwnd_ = 0;
  int currentPage_ = -1;
  std::unique_ptr<TDBRecord> record_;
  Entity* entity_ = nullptr;
  const Relationship* openerRelationship_ = nullptr;
  TDBRecord* openerRecord_ = nullptr;
  TDBRecList* openerList_ = nullptr;
  std::vector<std::unique_ptr<TDBRecList>> relatedLists_;
  std::vector<std::unique_ptr<TViewRecListBox>> relatedBoxes_;
  int mode_ = 0;
  EditFormState editState_ = EditFormState::kBlank;
  bool autoFindDone_ = false;
  std::unique_ptr<TPageSet> pages_;
  bool closingFromList_ = false;
  // Fonts made for the attributes' value controls and labels (deleted with the form).
  std::vector<win::HFONT> valueFonts_, labelFonts_;
  bool listsBusy_ = false;
  bool saveAllowed_ = true;                   // the user's rights allow "&Save" (always, without rights)
  std::vector<std::string> shownValues_;      // FormValues when the record was last loaded or stored
  std::vector<bool> defaulted_;               // the choice fields a new record took its default in
  bool showing_ = false;                      // controls are being filled: their change notices are no edits
  std::unique_ptr<RecordCommands> commands_;  // on record_ and openerList_, with the opener's position

 private:
  // ---- The record commands' view (the rest are the public operations of the same names) ----
  void ShowRecordWithCounts() override;
  void SetState(EditFormState state) override;
  void Alert(const std::string& text, const std::string& caption, unsigned flags) override;
  bool IsOpen() const override;
  void ClearRecord() override;
  void SetFetching(bool fetching) override;
  bool KeepAlive() override;
  void MarkOpenerPosition(int position) override;
  bool OpenFoundList(std::unique_ptr<TDBRecList> list) override;
  bool OpenedFromList() const override;
  void CloseForm() override;

 public:
  // The record value a combo box holds now (as ControlsToRecord writes it).
  std::string ComboValue(const Attribute& a, win::HWND combo) const;
};

// Opens an edit form on a record (modeless); the window or 0.
win::HWND OpenEditForm(std::unique_ptr<TDBRecord> record, int mode, win::HWND parent = 0);
win::HWND OpenEditForm(std::unique_ptr<TDBRecord> record, const Relationship* openerRelationship,
                       TDBRecord* openerRecord, TDBRecList* openerList, int mode, win::HWND parent = 0,
                       int openerPosition = -1);

// The edit form behind a window (the form window or one of its pages), or null.
TEditDlg* EditFormOf(win::HWND hwnd);

// Before the program ends: every edit form with unsaved edits asks "Save changes to this
// record?"; false when the user chose Cancel or a store failed (the program then keeps running).
bool ConfirmCloseEditForms();

// Installs the edit forms as the forms that the list windows open (at start-up).
void InstallEditForms();

// The status-line hint of a control of an entity's edit form.
std::string EditHintText(const Entity& entity, int id);

// The record's calculated attributes recomputed from their expressions, without storing anything.
void RecalculateForForm(TDBRecord& record);

}  // namespace varo
