// Loading and resolving a large generated model, against merely reading the same file into memory.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "config/ui_hooks.h"
#include "expr/model_expressions.h"
#include "model/model_writer.h"
#include "ratio.h"

namespace {

// A model of `entities` entities with 30 attributes each, chained by one-to-many relationships,
// with code lists and options, like a large real application.
varo::DataModel GenerateModel(int entities) {
  varo::DataModel m;
  m.name = "big";
  m.title = "Generated model";
  // Twenty code lists of eight items each. Attributes with a % 6 == 4 (a = 4, 10, 16, 22, 28)
  // refer to List4, List10, List16, List2 and List8, so every reference names a list that exists
  // here.
  m.codeLists.resize(20);
  for (int c = 0; c < 20; ++c) {
    m.codeLists[c].name = "List" + std::to_string(c);
    for (int i = 0; i < 8; ++i) {
      m.codeLists[c].items.push_back({"C" + std::to_string(i), "Item " + std::to_string(i), ""});
    }
  }
  // Indexed by a % 6, so Id (a = 0) is INTEGER and every attribute that carries a code list is
  // CHAR(1).
  const char* types[] = {"INTEGER", "VARCHAR(40)", "NUMERIC(12,2)", "DATE", "CHAR(1)", "BIT"};
  m.entities.resize(entities);
  for (int e = 0; e < entities; ++e) {
    varo::Entity& en = m.entities[e];
    en.name = "Entity" + std::to_string(e);
    en.title = "Entity number " + std::to_string(e);
    en.viewClause = "ORDER BY Id";
    for (int a = 0; a < 30; ++a) {
      varo::Attribute at;
      at.name = a == 0 ? "Id" : "Field" + std::to_string(a);
      at.label = "Field label " + std::to_string(a);
      at.sqlType = types[a % 6];
      at.displayLength = 10;
      at.key = a == 0;
      at.mandatory = a < 3;
      at.helpText = "Help for field " + std::to_string(a) + " of " + en.name;
      // Integer division puts attributes 0 to 14 on page 0 and 15 to 29 on page 1.
      at.page = a / 15;
      if (a % 6 == 4) at.codelistname = "List" + std::to_string(a % 20);
      en.attributes.push_back(at);
    }
    // Entity 0 has no parent. With 400 entities, entities 1 to 399 get a 31st attribute, ParentId,
    // and a Parent relationship to the entity before them.
    if (e > 0) {  // a foreign key to the previous entity, and the relationship pair
      varo::Attribute fk;
      fk.name = "ParentId";
      fk.sqlType = "INTEGER";
      fk.foreignrelname = "Parent";
      fk.primattrname = "Id";
      en.attributes.push_back(fk);
      varo::Relationship up;
      up.name = "Parent";
      up.withent = up.primaryentname = m.entities[e - 1].name;
      up.foreignentname = en.name;
      up.revname = "Children";
      en.relationships.push_back(up);
    }
    // Every entity but the last gets Children toward the next one. Its revname is "Parent", which
    // matches the Parent relationship of that next entity, so each link exists from both sides.
    if (e + 1 < entities) {
      varo::Relationship down;
      down.name = "Children";
      down.withent = down.foreignentname = "Entity" + std::to_string(e + 1);
      down.primaryentname = en.name;
      down.revname = "Parent";
      down.showOnForeignSide = true;
      down.placement = 2;
      en.relationships.push_back(down);
    }
  }
  // Fifty options, naming PAGE:Entity0:1 through PAGE:Entity49:1.
  for (int o = 0; o < 50; ++o) m.options.push_back({"PAGE:Entity" + std::to_string(o) + ":1", "More"});
  return m;
}

// The path and the entity count of the last written file are kept in statics. Both benchmarks run
// with 400, so the model is generated and written once, before either timed loop.
const std::string& ModelPath(int entities) {
  static std::string path;
  static int made = 0;
  if (made != entities) {
    path = "/tmp/varo-bench-model-" + std::to_string(entities) + ".dmd";
    std::string error;
    // A failed write aborts the run, so no benchmark times a missing file.
    if (!varo::WriteModelFile(GenerateModel(entities), "KXDM1.", path, error)) std::abort();
    made = entities;
  }
  return path;
}

void BM_ReadFileIntoMemory(benchmark::State& state) {
  const std::string& path = ModelPath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file through stream iterators. DoNotOptimize keeps the compiler from
    // dropping the read as unused.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    benchmark::DoNotOptimize(bytes.data());
  }
}

void BM_LoadAndResolveModel(benchmark::State& state) {
  const std::string& path = ModelPath(static_cast<int>(state.range(0)));
  // Any call the loader makes to the exit hook aborts the benchmark instead, so a failed load
  // cannot be timed as a success.
  varo::Hooks().exitProcess = [](int) { std::abort(); };
  for (auto _ : state) {
    // A fresh model each iteration makes every load start empty. Its destruction also falls inside
    // the timed loop.
    varo::DataModel model;
    if (!varo::LoadModel(model, path.c_str())) std::abort();
    benchmark::DoNotOptimize(model.entities.data());
  }
}

BENCHMARK(BM_ReadFileIntoMemory)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndResolveModel)->Arg(400)->Unit(benchmark::kMillisecond);
// The names must match the reported names, "function/argument", or the ratio prints as not
// measured.
VARO_BENCH_RATIO("model load+resolve vs read file (400 entities x 31 attributes)", "BM_LoadAndResolveModel/400",
                 "BM_ReadFileIntoMemory/400");

}  // namespace
