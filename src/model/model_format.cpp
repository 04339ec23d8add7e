// The tag tables of the model file (see model_format.h). Every tag is unique within its table.
#include "model/model_format.h"

namespace varo {
namespace {

// Each maker fills exactly one member pointer and leaves the other two null, so the loader's Field
// writes only the member that matches the kind; the value is still consumed by kind even where the
// pointer is null.
template <class R>
constexpr FieldDef<R> S(uint8_t t, const char* n, std::string R::*m) {
  return {t, ValueKind::Str, n, m, nullptr, nullptr};
}
template <class R>
constexpr FieldDef<R> I(uint8_t t, const char* n, int R::*m) {
  // An I16 value arrives sign-extended into the int member: bytes FF FE are read as -2.
  return {t, ValueKind::I16, n, nullptr, m, nullptr};
}
template <class R>
constexpr FieldDef<R> B(uint8_t t, const char* n, bool R::*m) {
  return {t, ValueKind::Bool, n, nullptr, nullptr, m};
}
// A tag listed only so its value gets consumed: without an entry the loader's Field returns false
// without reading the value, and the value's bytes would then be taken as the next tags. The null
// name also keeps FindFieldByName from ever returning it.
template <class R>
constexpr FieldDef<R> XS(uint8_t t) {
  return {t, ValueKind::Str, nullptr};
}
template <class R>
constexpr FieldDef<R> XB(uint8_t t) {
  // Same as XS for a one-byte flag; no maker here discards an I16 value.
  return {t, ValueKind::Bool, nullptr};
}

}  // namespace

FieldTable<DataModel> HeaderFields() {
  using R = DataModel;
  // The table lives in static storage, so the returned span stays valid for the whole run and its
  // size follows from the initializer. The loader handles the count and block tags 2, 4, 7, 20, 21
  // and 22 before consulting this table, so entries with those numbers would never be reached.
  static const FieldDef<R> table[] = {
      S<R>(10, "name", &R::name),
      S<R>(11, "title", &R::title),
      S<R>(17, "text17", &R::text17),
      S<R>(13, "reportDatabase", &R::reportDatabase),
      I<R>(18, "number18", &R::number18),
      B<R>(12, "flag12", &R::flag12),
      B<R>(14, "useTransactions", &R::useTransactions),
      S<R>(15, "defaultUser", &R::defaultUser),
      S<R>(16, "defaultPassword", &R::defaultPassword),
      S<R>(99, "text99", &R::text99),
      S<R>(100, "text100", &R::text100),
      XS<R>(19),
      XS<R>(93),
      XS<R>(94),
      XS<R>(95),
      XS<R>(96),
      XS<R>(97),
      XS<R>(189),
      XS<R>(190),
      XS<R>(191),
      XS<R>(192),
      XS<R>(194),
      XS<R>(195),
      XS<R>(196),
      XS<R>(197),
      XB<R>(98),
      XB<R>(193),
      XB<R>(198),
  };
  return table;
}

FieldTable<CodeList> CodeListFields() {
  using R = CodeList;
  // Inside a code-list block the item count 25 and the item block 3 are handled first; every other
  // tag goes through this table.
  static const FieldDef<R> table[] = {
      S<R>(24, "name", &R::name),
      XS<R>(101),
      XS<R>(102),
      XS<R>(103),
      XS<R>(147),
      XS<R>(148),
      XS<R>(150),
      XS<R>(151),
      XB<R>(104),
      XB<R>(149),
      XB<R>(152),
  };
  return table;
}

FieldTable<CodeItem> CodeItemFields() {
  using R = CodeItem;
  // Item blocks hold only fields: every tag other than 0 is looked up here, so each tag an item
  // can carry must be listed.
  static const FieldDef<R> table[] = {
      S<R>(26, "code", &R::code),
      S<R>(27, "text", &R::text),
      S<R>(28, "text28", &R::text28),
      XS<R>(105),
      XS<R>(106),
      XS<R>(107),
      XS<R>(141),
      XS<R>(142),
      XS<R>(144),
      XS<R>(145),
      XB<R>(108),
      XB<R>(143),
      XB<R>(146),
  };
  return table;
}

FieldTable<Entity> EntityFields() {
  using R = Entity;
  // Tags 41, 42, 5 and 6 open the attribute and relationship arrays and blocks and are intercepted
  // before this table; entry order here does not affect reading, which finds tags by linear
  // search.
  static const FieldDef<R> table[] = {
      S<R>(29, "name", &R::name),
      S<R>(30, "title", &R::title),
      S<R>(31, "listTitle", &R::listTitle),
      S<R>(32, "text32", &R::text32),
      S<R>(33, "dumpFile", &R::dumpFile),
      B<R>(34, "notInMenus", &R::notInMenus),
      B<R>(35, "flag35", &R::flag35),
      B<R>(37, "flag37", &R::flag37),
      I<R>(36, "number36", &R::number36),
      S<R>(140, "viewClause", &R::viewClause),
      I<R>(139, "number139", &R::number139),
      I<R>(38, "number38", &R::number38),
      I<R>(39, "number39", &R::number39),
      B<R>(118, "flag118", &R::flag118),
      S<R>(115, "text115", &R::text115),
      B<R>(119, "flag119", &R::flag119),
      S<R>(116, "text116", &R::text116),
      B<R>(120, "flag120", &R::flag120),
      S<R>(117, "formKind", &R::formKind),
      B<R>(114, "pinProtected", &R::pinProtected),
      S<R>(173, "colour", &R::colour),
      S<R>(174, "text174", &R::text174),
      XS<R>(109),
      XS<R>(40),
      XS<R>(110),
      XS<R>(111),
      XS<R>(112),
      XS<R>(113),
      XS<R>(175),
      XS<R>(176),
      XS<R>(178),
      XS<R>(179),
      XS<R>(180),
      XS<R>(181),
      XB<R>(177),
      XB<R>(182),
  };
  return table;
}

FieldTable<Attribute> AttributeFields() {
  using R = Attribute;
  // Only the texts and numbers of the file are filled here; typeCode, codeList,
  // foreignRelationship and the other derived fields keep their defaults until name resolution
  // runs after the whole file is read.
  static const FieldDef<R> table[] = {
      S<R>(43, "name", &R::name),
      S<R>(44, "label", &R::label),
      S<R>(45, "sqlType", &R::sqlType),
      I<R>(46, "displayLength", &R::displayLength),
      S<R>(48, "helpText", &R::helpText),
      S<R>(49, "text49", &R::text49),
      S<R>(47, "flags", &R::flags),
      S<R>(50, "codelistname", &R::codelistname),
      S<R>(60, "foreignrelname", &R::foreignrelname),
      S<R>(62, "primattrname", &R::primattrname),
      I<R>(51, "ctrlX", &R::ctrlX),
      I<R>(52, "ctrlY", &R::ctrlY),
      I<R>(63, "ctrlWidth", &R::ctrlWidth),
      I<R>(64, "labelX", &R::labelX),
      I<R>(65, "labelY", &R::labelY),
      I<R>(66, "labelWidth", &R::labelWidth),
      B<R>(67, "keptOnReset", &R::keptOnReset),
      I<R>(53, "page", &R::page),
      I<R>(54, "ctrlHeight", &R::ctrlHeight),
      B<R>(55, "mandatory", &R::mandatory),
      B<R>(56, "key", &R::key),
      B<R>(57, "flag57", &R::flag57),
      B<R>(58, "hidden", &R::hidden),
      B<R>(59, "flag59", &R::flag59),
      B<R>(70, "calculated", &R::calculated),
      B<R>(71, "flag71", &R::flag71),
      B<R>(138, "shadow", &R::shadow),
      S<R>(61, "validation", &R::validation),
      S<R>(68, "defaultValue", &R::defaultValue),
      S<R>(69, "defaultAtStore", &R::defaultAtStore),
      S<R>(72, "text72", &R::text72),
      I<R>(73, "number73", &R::number73),
      I<R>(74, "number74", &R::number74),
      S<R>(122, "text122", &R::text122),
      S<R>(123, "text123", &R::text123),
      S<R>(124, "ctrlTextColour", &R::ctrlTextColour),
      S<R>(125, "labelTextColour", &R::labelTextColour),
      S<R>(153, "text153", &R::text153),
      S<R>(154, "ctrlBackColour", &R::ctrlBackColour),
      S<R>(155, "labelBackColour", &R::labelBackColour),
      S<R>(156, "text156", &R::text156),
      XS<R>(75),
      XS<R>(121),
      XS<R>(158),
      XS<R>(159),
      XS<R>(160),
      XS<R>(161),
      XB<R>(126),
      XB<R>(157),
      XB<R>(162),
  };
  return table;
}

FieldTable<Relationship> RelationshipFields() {
  using R = Relationship;
  // placement packs page and kind as 10 x page + kind, so a stored 23 means page 2, kind 3.
  static const FieldDef<R> table[] = {
      S<R>(76, "name", &R::name),
      S<R>(77, "withent", &R::withent),
      S<R>(78, "caption", &R::caption),
      S<R>(79, "text79", &R::text79),
      S<R>(80, "text80", &R::text80),
      S<R>(81, "revname", &R::revname),
      S<R>(82, "primaryentname", &R::primaryentname),
      S<R>(83, "foreignentname", &R::foreignentname),
      B<R>(84, "showOnForeignSide", &R::showOnForeignSide),
      B<R>(85, "flag85", &R::flag85),
      B<R>(86, "flag86", &R::flag86),
      I<R>(87, "placement", &R::placement),
      S<R>(137, "text137", &R::text137),
      S<R>(88, "text88", &R::text88),
      I<R>(89, "number89", &R::number89),
      S<R>(128, "whereClause", &R::whereClause),
      S<R>(129, "listColumns", &R::listColumns),
      XS<R>(90),
      XS<R>(127),
      XS<R>(130),
      XS<R>(131),
      XS<R>(163),
      XS<R>(164),
      XS<R>(165),
      XS<R>(166),
      XS<R>(168),
      XS<R>(169),
      XS<R>(170),
      XS<R>(171),
      XB<R>(132),
      XB<R>(167),
      XB<R>(172),
  };
  return table;
}

FieldTable<ModelOption> OptionFields() {
  using R = ModelOption;
  // Options are kept as name/value string pairs; ApplyModelOptions gives the names their meaning.
  static const FieldDef<R> table[] = {
      S<R>(91, "name", &R::name),
      S<R>(92, "value", &R::value),
      XS<R>(133),
      XS<R>(134),
      XS<R>(135),
      XS<R>(183),
      XS<R>(184),
      XS<R>(186),
      XS<R>(187),
      XB<R>(136),
      XB<R>(185),
      XB<R>(188),
  };
  return table;
}

}  // namespace varo
