// The model file reader: a recursive walk over tagged blocks, driven by the tag tables.
//
// Every record is read into a staging record that starts from defaults and is appended to its array
// when its block ends. Arrays are reserved by their count tags and never grow past them: a block
// before its count, or beyond it, is a format error (this keeps pointers into the arrays valid).
#include "model/model_loader.h"

#include <cstring>
#include <vector>

#include "config/ui_hooks.h"
#include "model/model_format.h"
#include "model/model_resolve.h"
#include "values/buffered_file.h"
#include "values/scratch_string.h"

namespace varo {
namespace {

constexpr const char* kFormatError = "Invalid DMD file format!";

[[noreturn]] void FormatError() { FatalError(kFormatError); }

class Reader {
 public:
  explicit Reader(FileSlot file) : file_(file) {}

  uint8_t Byte() {
    int c = BufferedFile::GetChar(file_);
    if (c < 0) FormatError();
    return static_cast<uint8_t>(c);
  }
  int I16() {
    uint8_t hi = Byte(), lo = Byte();
    return static_cast<int16_t>(static_cast<uint16_t>((hi << 8) | lo));
  }
  bool Bool() { return Byte() == 1; }
  std::string Str() {
    int length = I16();
    if (length < 0 || static_cast<size_t>(length) > kModelMaxString) FormatError();
    if (length == 0) return {};
    char* buffer = scratch_.data();
    if (BufferedFile::Read(buffer, 1, static_cast<size_t>(length), file_) != static_cast<size_t>(length)) {
      FormatError();
    }
    buffer[length] = 0;
    return std::string(buffer, static_cast<size_t>(length));
  }

  // Reads the value of a field tag of `record`'s table; returns false for a tag the table does not
  // know (no value is consumed then).
  template <class R>
  bool Field(FieldTable<R> table, uint8_t t, R& record) {
    const FieldDef<R>* f = FindField(table, t);
    if (!f) return false;
    switch (f->kind) {
      case ValueKind::Str: {
        std::string value = Str();
        if (f->str) record.*(f->str) = std::move(value);
        break;
      }
      case ValueKind::I16: {
        int value = I16();
        if (f->num) record.*(f->num) = value;
        break;
      }
      case ValueKind::Bool: {
        bool value = Bool();
        if (f->flag) record.*(f->flag) = value;
        break;
      }
    }
    return true;
  }

 private:
  FileSlot file_;
  ScratchString scratch_;
};

// Reserves an array for the number announced by a count tag. A count of 0 or less allocates nothing;
// a repeated count tag starts the array anew.
template <class T>
void Announce(std::vector<T>& items, int count, int& limit) {
  items.clear();
  items.shrink_to_fit();
  limit = count > 0 ? count : 0;
  items.reserve(static_cast<size_t>(limit));
}

// Appends a record read from a block; a block before its count tag or beyond the count is refused.
template <class T>
void Append(std::vector<T>& items, int limit, T&& record) {
  if (static_cast<int>(items.size()) >= limit) FormatError();
  items.push_back(std::move(record));
}

template <class R>
void ReadPlainBlock(Reader& in, FieldTable<R> table, R& record) {
  for (uint8_t t = in.Byte(); t != tag::kEnd; t = in.Byte()) in.Field(table, t, record);
}

CodeList ReadCodeList(Reader& in) {
  CodeList list;
  int announced = 0;
  for (uint8_t t = in.Byte(); t != tag::kEnd; t = in.Byte()) {
    if (t == tag::kItemCount) {
      Announce(list.items, in.I16(), announced);
    } else if (t == tag::kItem) {
      CodeItem item;
      ReadPlainBlock(in, CodeItemFields(), item);
      Append(list.items, announced, std::move(item));
    } else {
      in.Field(CodeListFields(), t, list);
    }
  }
  return list;
}

Entity ReadEntity(Reader& in) {
  Entity entity;
  int attributesAnnounced = 0, relationshipsAnnounced = 0;
  for (uint8_t t = in.Byte(); t != tag::kEnd; t = in.Byte()) {
    if (t == tag::kAttributeCount) {
      Announce(entity.attributes, in.I16(), attributesAnnounced);
    } else if (t == tag::kRelationshipCount) {
      Announce(entity.relationships, in.I16(), relationshipsAnnounced);
    } else if (t == tag::kAttribute) {
      Attribute attribute;
      ReadPlainBlock(in, AttributeFields(), attribute);
      Append(entity.attributes, attributesAnnounced, std::move(attribute));
    } else if (t == tag::kRelationship) {
      Relationship relationship;
      ReadPlainBlock(in, RelationshipFields(), relationship);
      Append(entity.relationships, relationshipsAnnounced, std::move(relationship));
    } else {
      in.Field(EntityFields(), t, entity);
    }
  }
  return entity;
}

bool HasMagic(const char header[8]) {
  for (std::string_view magic : kModelMagics) {
    if (std::memcmp(header, magic.data(), magic.size()) == 0) return true;
  }
  return false;
}

}  // namespace

bool LoadModel(DataModel& model, const char* fileName, ModelExpressionCompiler& expressions) {
  BufferedFileCloser file(BufferedFile::Open(fileName, "rb"));
  if (file.get() == kNoFile) return false;
  char header[8];
  if (BufferedFile::Read(header, 1, sizeof header, file.get()) != sizeof header || !HasMagic(header)) { return false; }

  Reader in(file.get());
  while (in.Byte() != 1) {}

  ResetModel(model);
  DataModel staging;  // header fields; the arrays go straight into the model
  int codeListsAnnounced = 0, entitiesAnnounced = 0, optionsAnnounced = 0;
  for (uint8_t t = in.Byte(); t != tag::kEnd; t = in.Byte()) {
    switch (t) {
      case tag::kCodeListCount: Announce(model.codeLists, in.I16(), codeListsAnnounced); break;
      case tag::kEntityCount: Announce(model.entities, in.I16(), entitiesAnnounced); break;
      case tag::kOptionCount: Announce(model.options, in.I16(), optionsAnnounced); break;
      case tag::kCodeList: Append(model.codeLists, codeListsAnnounced, ReadCodeList(in)); break;
      case tag::kEntity: Append(model.entities, entitiesAnnounced, ReadEntity(in)); break;
      case tag::kOption: {
        ModelOption option;
        ReadPlainBlock(in, OptionFields(), option);
        Append(model.options, optionsAnnounced, std::move(option));
        break;
      }
      default: in.Field(HeaderFields(), t, staging); break;
    }
  }
  for (const FieldDef<DataModel>& f : HeaderFields()) {
    if (f.str) model.*(f.str) = std::move(staging.*(f.str));
    if (f.num) model.*(f.num) = staging.*(f.num);
    if (f.flag) model.*(f.flag) = staging.*(f.flag);
  }
  file.Close();
  ResolveModel(model, expressions);
  return true;
}

}  // namespace varo
