// build, dump and check: the model tool's commands on model sources and model files.
#include "modeltool/model_commands.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "config/ui_hooks.h"
#include "model/model_format.h"
#include "expr/model_expressions.h"
#include "model/model_writer.h"
#include "modeltool/model_check.h"
#include "model/model_source.h"

namespace varo {
namespace {

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Messages of the loader and the resolution are shown the way start-up shows them: the box text
// alone, on the error stream.
void ReportBoxesTo(std::ostream& err) {
  Hooks().messageBox = [&err](std::string_view text, std::string_view, unsigned) {
    err << text << '\n';
    err.flush();
    return mb::kIdOk;
  };
}

// Loads and resolves a model file. A file that cannot be opened or has an unknown magic is reported
// as start-up reports it; errors inside the file end the process through FatalError.
bool LoadForTool(const std::string& path, DataModel& model, std::string& magic, std::ostream& err) {
  ReportBoxesTo(err);
  if (!LoadModel(model, path.c_str())) {
    err << "Unable to load DMD file\n";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  char head[6] = {};
  in.read(head, sizeof head);
  magic.assign(head, sizeof head);
  return true;
}

}  // namespace

int ModelBuildCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
  std::string source, output;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      output = args[++i];
    } else if (source.empty()) {
      source = args[i];
    } else {
      err << "build: unexpected argument '" << args[i] << "'\n";
      return 2;
    }
  }
  if (source.empty() || output.empty()) {
    err << "usage: varo-model build SOURCE.yaml -o FILE.dmd\n";
    return 2;
  }
  std::string text, magic, error;
  if (!ReadWholeFile(source, text)) {
    err << source << ": cannot read\n";
    return 1;
  }
  DataModel model;
  if (!ParseModelSource(text, model, magic, error)) {
    err << source << ":" << error << '\n';
    return 1;
  }
  if (!WriteModelFile(model, magic, output, error)) {
    err << output << ": " << error << '\n';
    return 1;
  }
  out << "wrote " << output << ": " << model.entities.size() << " entities, " << model.codeLists.size()
      << " code lists, " << model.options.size() << " options\n";
  return 0;
}

int ModelDumpCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
  std::string path;
  bool resolved = false;
  for (const std::string& a : args) {
    if (a == "--resolved") {
      resolved = true;
    } else if (path.empty()) {
      path = a;
    } else {
      err << "dump: unexpected argument '" << a << "'\n";
      return 2;
    }
  }
  if (path.empty()) {
    err << "usage: varo-model dump FILE.dmd [--resolved]\n";
    return 2;
  }
  DataModel model;
  std::string magic;
  if (!LoadForTool(path, model, magic, err)) return 1;
  out << DumpModelSource(model, magic, resolved);
  return 0;
}

int ModelCheckCommand(const ToolArgs& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: varo-model check FILE.dmd\n";
    return 2;
  }
  DataModel model;
  std::string magic;
  if (!LoadForTool(args[0], model, magic, err)) return 1;
  size_t attributes = 0, relationships = 0;
  for (const Entity& e : model.entities) {
    attributes += e.attributes.size();
    relationships += e.relationships.size();
  }
  out << args[0] << ": model '" << model.name << "' is valid: " << model.entities.size() << " entities, " << attributes
      << " attributes, " << relationships << " relationships, " << model.codeLists.size() << " code lists, "
      << model.options.size() << " options, " << model.templateCount << " form templates\n";
  // Warnings do not make the model invalid: they name what its forms would lose or misread.
  for (const std::string& w : ModelWarnings(model)) err << args[0] << ": warning: " << w << '\n';
  return 0;
}

}  // namespace varo
