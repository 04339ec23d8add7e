// The view window.
#include "forms/windows/view_dlg.h"

#include "config/settings.h"
#include "forms/dialogs/dialog_creation.h"
#include "forms/windows/record_form.h"
#include "model/model.h"
#include "records/record.h"
#include "records/record_list.h"
#include "win/win.h"

namespace varo {

using namespace win;
using win::HWND, win::WORD, win::DWORD, win::UINT;  // over the ODBC headers' names

namespace {
// Whether `from` has a relationship that leads to `to`.
bool LeadsTo(const Entity& from, const Entity& to) {
  for (const Relationship& r : from.relationships) {
    if (r.withEntity == &to) return true;
  }
  return false;
}
}  // namespace

TViewDlg::TViewDlg(const Relationship* relationship, TDBRecord* parent, std::unique_ptr<TDBRecList> list,
                   Entity* entity, bool listLoaded)
    : TRecListWindow(DialogKind::kView),
      relationship_(relationship),
      parent_(parent),
      entity_(entity),
      listLoaded_(listLoaded) {
  list_ = std::move(list);
}

Entity& TViewDlg::ListEntity() const {
  return relationship_ && relationship_->withEntity ? *relationship_->withEntity : *entity_;
}

std::unique_ptr<TPartialRecListBox> TViewDlg::MakeListBox(HWND listView) {
  return std::make_unique<TViewRecListBox>(listView, relationship_, parent_, list_.get(), &ListEntity(), listLoaded_);
}

std::string TViewDlg::Title() const {
  const Entity& e = ListEntity();
  return "View " + (e.listTitle.empty() ? e.title : e.listTitle);
}

bool TViewDlg::ListDependsOn(const Entity& changed) const {
  if (parent_) return LeadsTo(*parent_->GetEntity(), changed) || &ListEntity() == &changed;
  return &ListEntity() == &changed;
}

const std::vector<std::pair<int, const char*>>& TViewDlg::Hints() const {
  static const std::vector<std::pair<int, const char*>> hints = {
      {listwin::kCancel, "Close this window"},
      {listwin::kClose, "Close this window"},
      {listwin::kCancelAlt, "Close this window"},
      {listwin::kDelete, "Delete the highlighted record from the list"},
      {listwin::kRecalc, "Refresh list box - use if another network user has altered list"},
      {listwin::kHelp, "Bring up help topic describing this window"},
      {listwin::kAdd, "Bring up form so you can add a new record to the list"},
      {listwin::kEdit, "Bring up form containing the highlighted record in the list"},
  };
  return hints;
}

std::string TViewDlg::ListHint() const {
  if (parent_ && relationship_) {
    return "Lists all " + relationship_->caption + " for the particular " + parent_->GetEntity()->title + " record";
  }
  return "Lists all " + ListEntity().title + " records in the database";
}

std::unique_ptr<TDBRecord> TViewDlg::NewPrefilledRecord() const {
  auto record = std::make_unique<TDBRecord>(ListEntity());
  if (!relationship_ || !parent_) return record;
  const Entity& e = ListEntity();
  for (size_t i = 0; i < e.attributes.size(); ++i) {
    const Attribute& a = e.attributes[i];
    if (a.foreignRelationship && a.foreignRelationship == relationship_->reverse && a.primaryAttribute) {
      record->SetValue(static_cast<int>(i), parent_->CurrentOf(*a.primaryAttribute));
    }
  }
  return record;
}

// The form's opener is this window's list (and with a relationship its parent record), with the
// record's place in the list, so that the form's navigation walks the list from there; the form
// belongs to this window and closes with it, as the list it walks goes with the window. A new
// record of a window without a relationship has no opener (the form belongs to the main window).
void TViewDlg::OpenForm(HWND hwnd, std::unique_ptr<TDBRecord> record, int mode, int position) {
  if (!relationship_ && position < 0) {
    TRecListWindow::OpenForm(hwnd, std::move(record), mode, position);
    return;
  }
  OpenRecordFormArgs args;
  args.record = std::move(record);
  args.mode = mode;
  args.parent = hwnd;
  args.openerRelationship = relationship_;
  args.openerRecord = relationship_ ? parent_ : nullptr;
  args.openerList = box_ ? box_->List() : nullptr;
  args.openerPosition = args.openerList ? position : -1;
  OpenRecordForm(std::move(args));
}

void TViewDlg::OnAdd(HWND hwnd) { OpenForm(hwnd, NewPrefilledRecord(), 0, -1); }

// The selected record in mode 1; with none selected, a new prefilled record as for "&Add", which
// is a new record (mode 0): the form then starts blank and stores an insert.
void TViewDlg::OnEdit(HWND hwnd) {
  std::unique_ptr<TDBRecord> record = CopyOfSelected();
  if (!record) {
    OnAdd(hwnd);
    return;
  }
  OpenForm(hwnd, std::move(record), 1, box_ ? box_->SelectedIndex() : -1);
}

HWND OpenViewWindow(HWND owner, const Relationship* relationship, TDBRecord* parent, std::unique_ptr<TDBRecList> list,
                    Entity* entity, bool listLoaded) {
  if (!relationship && !entity) return 0;
  RegisterListWindowResources();
  auto* window = NewDialogObject<TViewDlg>(relationship, parent, std::move(list), entity, listLoaded);
  const std::string& name = GlobalSettings().DialogName(NamedDialog::View);
  return CreateDlgFromResource(window, name.c_str(), owner, -1);
}

}  // namespace varo
