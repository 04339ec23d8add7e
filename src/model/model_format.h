// The layout of the model file, as data.
//
// Each kind of record (header, code list, item, entity, attribute, relationship, option) has one table
// of field tags: the tag, its value type, the field's name and the member it fills. A name of nullptr
// marks a tag whose value is read and discarded. The loader, the writer and the YAML model source all
// work from these tables, so the three cannot drift apart.
//
// File: 8-byte header (one of the magics, 2 bytes not examined), a preamble skipped up to and
// including the first byte 1, then tagged items. Numbers are big-endian i16; a bool is true exactly
// when its byte is 1; a string is an i16 length and that many bytes. Tag 0 ends every level.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/model.h"

namespace varo {

inline constexpr std::array<std::string_view, 4> kModelMagics = {"KXDM1.", "KXDM2.", "QZDM3.", "VJDM1."};
inline constexpr size_t kModelMaxString = 8191;

enum class ValueKind : uint8_t { Str, I16, Bool };

template <class R>
struct FieldDef {
  uint8_t tag;
  ValueKind kind;
  const char* name;  // nullptr: read and discarded
  std::string R::*str = nullptr;
  int R::*num = nullptr;
  bool R::*flag = nullptr;
};

template <class R>
using FieldTable = std::span<const FieldDef<R>>;

FieldTable<DataModel> HeaderFields();
FieldTable<CodeList> CodeListFields();
FieldTable<CodeItem> CodeItemFields();
FieldTable<Entity> EntityFields();
FieldTable<Attribute> AttributeFields();
FieldTable<Relationship> RelationshipFields();
FieldTable<ModelOption> OptionFields();

// Tags that announce counts and open blocks.
namespace tag {
inline constexpr uint8_t kEnd = 0;
inline constexpr uint8_t kCodeListCount = 20, kEntityCount = 21, kOptionCount = 22;
inline constexpr uint8_t kCodeList = 2, kEntity = 4, kOption = 7;
inline constexpr uint8_t kItemCount = 25, kItem = 3;
inline constexpr uint8_t kAttributeCount = 41, kRelationshipCount = 42;
inline constexpr uint8_t kAttribute = 5, kRelationship = 6;
}  // namespace tag

template <class R>
const FieldDef<R>* FindField(FieldTable<R> table, uint8_t t) {
  for (const auto& f : table) {
    if (f.tag == t) return &f;
  }
  return nullptr;
}

template <class R>
const FieldDef<R>* FindFieldByName(FieldTable<R> table, std::string_view name) {
  for (const auto& f : table) {
    if (f.name && name == f.name) return &f;
  }
  return nullptr;
}

}  // namespace varo
