// The model file writer, driven by the same tag tables as the loader.
#include "model/model_writer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

#include "model/model_format.h"

namespace varo {
namespace {

// Appends bytes to the caller's string and keeps the first failure in the caller's error string.
// Writes after a failure still go on, and ok() tells whether the bytes may be used.
class Writer {
 public:
  explicit Writer(std::string& out, std::string& error) : out_(out), error_(error) {}

  bool ok() const { return error_.empty(); }
  void Byte(uint8_t b) { out_.push_back(static_cast<char>(b)); }
  // Writes big-endian two's complement: 300 gives 0x01 0x2C and -2 gives 0xFF 0xFE. A value
  // outside the range writes nothing and records a failure.
  void I16(int value, std::string_view what) {
    if (value < INT16_MIN || value > INT16_MAX) {
      Fail(std::string(what) + ": number " + std::to_string(value) + " is outside -32768..32767");
      return;
    }
    auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
    Byte(static_cast<uint8_t>(v >> 8));
    Byte(static_cast<uint8_t>(v & 0xFF));
  }
  // Text is a 16-bit length followed by the raw bytes, with no terminator.
  void Str(const std::string& s, std::string_view what) {
    if (s.size() > kModelMaxString) {
      Fail(std::string(what) + ": text longer than 8191 bytes");
      return;
    }
    I16(static_cast<int>(s.size()), what);
    out_.append(s);
  }

  // Each field that differs from a default-constructed record is written as its tag byte, then its
  // value. Text is written as in Str, a number as I16, and a flag as one byte 0 or 1.
  template <class R>
  void Fields(FieldTable<R> table, const R& record) {
    static const R defaults{};
    for (const FieldDef<R>& f : table) {
      if (!f.name) continue;
      if (f.str && record.*(f.str) != defaults.*(f.str)) {
        Byte(f.tag);
        Str(record.*(f.str), f.name);
      } else if (f.num && record.*(f.num) != defaults.*(f.num)) {
        Byte(f.tag);
        I16(record.*(f.num), f.name);
      } else if (f.flag && record.*(f.flag) != defaults.*(f.flag)) {
        Byte(f.tag);
        Byte(record.*(f.flag) ? 1 : 0);
      }
    }
  }

  // A list is its count tag and a 16-bit count, then for each item its block tag, its fields and
  // an end tag. An empty list writes nothing.
  template <class T, class Each>
  void Blocks(uint8_t countTag, uint8_t blockTag, const std::vector<T>& items, Each each) {
    if (items.empty()) return;
    Byte(countTag);
    I16(static_cast<int>(items.size()), "count");
    for (const T& item : items) {
      Byte(blockTag);
      each(item);
      Byte(tag::kEnd);
    }
  }

 private:
  // Only the first failure is kept, so the message names the earliest value that could not be
  // written.
  void Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }
  std::string& out_;
  std::string& error_;
};

}  // namespace

bool SerializeModel(const DataModel& model, std::string_view magic, std::string& bytes, std::string& error) {
  error.clear();
  bytes.clear();
  // The magic is checked before any byte is produced, so an unknown one leaves bytes empty.
  if (std::find(kModelMagics.begin(), kModelMagics.end(), magic) == kModelMagics.end()) {
    error = "unknown magic \"" + std::string(magic) + "\"";
    return false;
  }
  Writer w(bytes, error);
  // The magic is written raw, without a length.
  bytes.append(magic);
  bytes.append("\0\0", 2);  // two header bytes that readers do not examine
  w.Byte(1);                // the preamble ends at the first byte 1
  w.Fields(HeaderFields(), model);
  w.Blocks(tag::kCodeListCount, tag::kCodeList, model.codeLists, [&](const CodeList& list) {
    w.Fields(CodeListFields(), list);
    w.Blocks(tag::kItemCount, tag::kItem, list.items, [&](const CodeItem& item) { w.Fields(CodeItemFields(), item); });
  });
  w.Blocks(tag::kEntityCount, tag::kEntity, model.entities, [&](const Entity& e) {
    w.Fields(EntityFields(), e);
    w.Blocks(tag::kAttributeCount, tag::kAttribute, e.attributes,
             [&](const Attribute& a) { w.Fields(AttributeFields(), a); });
    w.Blocks(tag::kRelationshipCount, tag::kRelationship, e.relationships,
             [&](const Relationship& r) { w.Fields(RelationshipFields(), r); });
  });
  w.Blocks(tag::kOptionCount, tag::kOption, model.options, [&](const ModelOption& o) { w.Fields(OptionFields(), o); });
  // A final end tag follows the last list.
  w.Byte(tag::kEnd);
  return w.ok();
}

// The model is serialized completely before the file is opened, so a value that cannot be written
// never truncates an existing file.
bool WriteModelFile(const DataModel& model, std::string_view magic, const std::string& path, std::string& error) {
  std::string bytes;
  if (!SerializeModel(model, magic, bytes, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checking after close also catches failures of the final flush.
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace varo
