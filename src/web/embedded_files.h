// The page of the web display (src/web/client), compiled into the binary by embed_files.cmake:
// the server serves these bytes and nothing else.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace web {

struct EmbeddedFile {
  const char* path;  // "/index.html", "/app.js", ...
  const char* contentType;
  const unsigned char* data;
  std::size_t size;
};

const std::vector<EmbeddedFile>& EmbeddedFiles();
// The file served at an URL path ("/" is "/index.html"); nullptr when there is none.
const EmbeddedFile* FindEmbeddedFile(const std::string& path);

}  // namespace web
