// TEditDlg: the live edit form of one entity. It owns a TDBRecord and the form window with its
// pages, keeps the status-line hints, runs auto-find and auto-recalculation, and routes every
// command of the form to one of its operations (OnFirst ... OnBrowse, below; the dialog base's
// handlers first). Nothing derives from it: only what overrides a base is virtual.
// Its parts hold no window of their own:
//   FormFields        the controls <-> record mapping: values shown and read, presets, unsaved
//                     edits, the fields' colours (form_fields.h); the form is its FormControlAccess
//   FormRelatedLists  the relationship lists and their counts (related_lists.h)
//   RecordCommands    navigate, store, find, delete, reset (record_commands.h); the form is its
//                     RecordCommandView and hands OnFirst ... OnReset on to it
//
// Sections of the implementation, one file each:
//   edit_open.cpp       construction, opening, rights, activation, fonts, destruction
//   edit_routing.cpp    the form's and its pages' dialog procedures
//   edit_values.cpp     control access and the value helpers of the form's parts
//   edit_events.cpp     field events, AutoFind, AutoRecalc, LoadRecord, ResetRecord, focus
//   edit_hints.cpp      the form's colour messages, bold mandatory labels, the status-line hints
//   edit_navigate.cpp   first / previous / next / last: the window's side (the opener list's displays)
//   edit_store.cpp      store (handed on) and the rest of the record commands' view (the record
//                       shown with its counts, alerts, the found list, closing, telling others)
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
#include "forms/edit/form_fields.h"
#include "forms/edit/record_commands.h"
#include "forms/edit/related_lists.h"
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

class TEditDlg : public TBaseDlg, public TRecordForm, private RecordCommandView, private FormControlAccess {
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
  void ApplyPresets() override { fields_->ApplyPresets(); }
  void LoadRecord(int mode);
  // The record's values into every control, and the controls back into the record.
  void ShowRecord() { fields_->Show(0); }
  [[nodiscard]] bool ReadRecord() override;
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
  FormRelatedLists& Lists() const { return *lists_; }
  TPageSet* Pages() const { return pages_.get(); }
  // The page whose window sent the message being handled (-1: the form window).
  int CurrentPage() const { return currentPage_; }

  // Controls: attribute and relationship controls live on their page when the form has pages.
  win::HWND Control(int page, int id) const override;
  win::HWND AttributeControl(int i, int idBase) const { return AttributeControlOf(*this, *entity_, i, idBase); }
  win::HWND RelationshipControl(int r, int idBase) const { return RelationshipControlOf(*this, *entity_, r, idBase); }
  std::string ControlText(win::HWND control) const;
  // The message line (id 140) of the form.
  void SetMessage(const std::string& text) override;
  std::string Message() const;
  // A message box captioned with the entity caption.
  int Ask(const std::string& text, unsigned flags) const override;

  // The form procedure and the page procedure (public for the window manager and the tests).
  static win::INT_PTR EditDlgProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  static win::INT_PTR EditPageProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);

  // Unsaved edits (FormFields): noted whenever a record is loaded, shown blank or stored.
  void NoteShownValues() override { fields_->NoteShown(); }
  bool FieldsChanged() const { return fields_->Changed(); }
  // Closing with unsaved edits asks "Save changes to this record?": true when the form may close
  // (No, or Yes and the store succeeded; the form may then be closed already by Auto_Close).
  [[nodiscard]] bool ConfirmClose();
  std::unique_ptr<TDBRecord> SearchProbe() const override { return fields_->SearchProbe(); }
  bool RecordExists();

 protected:
  // Message routing shared by the form and its pages; `handled` tells whether an operation took it.
  win::INT_PTR Route(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, bool* handled);
  win::INT_PTR RouteCommand(win::HWND hwnd, int id, int code, win::LPARAM lParam, bool* handled);
  win::INT_PTR RouteNotify(win::HWND hwnd, const win::NMHDR* hdr, win::LPARAM lParam, bool* handled);
  void ApplyFonts();
  void ApplyMandatoryLabelFonts();
  void ApplyRights();
  void ApplySaveRule();
  // Prepares the controls and makes the related lists (when the form window is made).
  void InitControls();
  // Stores the record (the "&Save" flow); true when it was stored.
  [[nodiscard]] bool StoreRecord();
  void PrepareNewRelated(int r, TDBRecord& related);
  std::unique_ptr<TDBRecList> NewOrderedList() const;
  std::string OrderColumns() const;
  [[nodiscard]] bool WriteFieldValues(const std::string& path);

  win::HWND hwnd_ = 0;
  int currentPage_ = -1;
  std::unique_ptr<TDBRecord> record_;
  Entity* entity_ = nullptr;
  const Relationship* openerRelationship_ = nullptr;
  TDBRecord* openerRecord_ = nullptr;
  TDBRecList* openerList_ = nullptr;
  std::unique_ptr<FormFields> fields_;       // on record_, through this form's controls
  std::unique_ptr<FormRelatedLists> lists_;  // with record_ as their master
  int mode_ = 0;
  EditFormState editState_ = EditFormState::kBlank;
  bool autoFindDone_ = false;
  std::unique_ptr<TPageSet> pages_;
  bool closingFromList_ = false;
  // Fonts made for the attributes' value controls and labels (deleted with the form).
  std::vector<win::HFONT> valueFonts_, labelFonts_;
  bool saveAllowed_ = true;                   // the user's rights allow "&Save" (always, without rights)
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
  [[nodiscard]] bool OpenFoundList(std::unique_ptr<TDBRecList> list) override;
  bool OpenedFromList() const override;
  void CloseForm() override;

  // ---- The fields' access to the controls
  bool Paged() const override { return pages_ != nullptr; }
  bool HasWindow() const override { return hwnd_ != 0; }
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
[[nodiscard]] bool ConfirmCloseEditForms();

// Installs the edit forms as the forms that the list windows open (at start-up).
void InstallEditForms();

// The status-line hint of a control of an entity's edit form.
std::string EditHintText(const Entity& entity, int id);

// The record's calculated attributes recomputed from their expressions, without storing anything.
void RecalculateForForm(TDBRecord& record);

}  // namespace varo
