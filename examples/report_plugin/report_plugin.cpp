// An example report plug-in for VARO: "FUNCTION <name>" in a menu or on a run button calls
// RunReport with that name; this plug-in looks the name up in the section [Reports] of the
// application's configuration file ("CustomerReport=Customers"), reads every row of that table
// over ODBC and writes them as a table into a PDF, reports/<name>.pdf in the application folder,
// which it then hands to the program to show to the person (in the browser the program is drawn
// in); the program's terminal is told where the file is either way.
//
// It connects the way the application does by default: the [Network] keys of the configuration
// file (an SQLite database <Database>.db beside it, or a server by Driver, Server Name, Port,
// Database and Username, the password from the configuration file or the saved credentials).
// VARO_REPORT_CONNECT, when set, is used as the connection string instead (for an application
// started with --connect).
//
// Entry points (C linkage, looked up with dlsym): SetReportFileOpener(openFile) before anything
// else, with the program's way of showing a file; InitLibrary(window, configurationPath) once at
// start-up; RunReport(window, name) for each command; the last two return 0 on success.
#include <cairo-pdf.h>
#include <cairo.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_configPath;
// The program's way of showing a file to the person; null with a program that offers none.
int (*g_openFile)(const char* path) = nullptr;

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The value of `key` in `section` of an INI file (names compared without case); empty when absent.
std::string IniValue(const std::string& path, const std::string& section, const std::string& key) {
  std::ifstream in(path);
  std::string line, current;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(current, section) && SameText(Trim(line.substr(0, eq)), key))
      return Trim(line.substr(eq + 1));
  }
  return "";
}

// A connection-string value, in braces when it could otherwise add keys.
std::string Value(const std::string& v) {
  if (v.find_first_of(";{}") == std::string::npos && Trim(v) == v) return v;
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

std::string ConnectionString() {
  if (const char* given = std::getenv("VARO_REPORT_CONNECT"); given && *given) return given;
  const std::filesystem::path config(g_configPath);
  std::string driver = IniValue(g_configPath, "Network", "Driver");
  if (driver.empty()) driver = "SQLite3";
  const std::string database = IniValue(g_configPath, "Network", "Database");
  std::string lower = driver;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("sqlite") != std::string::npos)
    return "DRIVER={" + driver + "};DATABASE=" + Value((config.parent_path() / (database + ".db")).string()) + ";";
  std::string server = IniValue(g_configPath, "Network", "Server Name");
  if (server.empty() || server == "(local)") server = "localhost";
  std::string password = IniValue(g_configPath, "Network", "Password");
  if (password.empty()) {  // the application's saved credentials: one section per configuration file
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const std::string folder = xdg && *xdg ? xdg : std::string(home ? home : "") + "/.config";
    password = IniValue(folder + "/varo/credentials", std::filesystem::absolute(config).string(), "Password");
  }
  std::string text = "DRIVER={" + driver + "};SERVER=" + Value(server) + ";DATABASE=" + Value(database) +
                     ";UID=" + Value(IniValue(g_configPath, "Network", "Username")) + ";PWD=" + Value(password) + ";";
  if (const std::string port = IniValue(g_configPath, "Network", "Port"); !port.empty())
    text += "PORT=" + Value(port) + ";";
  return text;
}

// A table name to put into the query: letters, digits and underscores only.
bool PlainName(const std::string& name) {
  return !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

struct Table {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
};

bool ReadTable(const std::string& table, Table& out, std::string& problem) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  auto fail = [&](SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    SQLCHAR state[6] = {0}, text[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    problem = what;
    if (handle && SQL_SUCCEEDED(SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length)))
      problem += std::string(": ") + reinterpret_cast<char*>(text);
    return false;
  };
  struct Cleanup {
    SQLHENV& e;
    SQLHDBC& d;
    SQLHSTMT& s;
    ~Cleanup() {
      if (s) SQLFreeHandle(SQL_HANDLE_STMT, s);
      if (d) {
        SQLDisconnect(d);
        SQLFreeHandle(SQL_HANDLE_DBC, d);
      }
      if (e) SQLFreeHandle(SQL_HANDLE_ENV, e);
    }
  } cleanup{env, dbc, stmt};
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    return fail(0, nullptr, "no ODBC environment");
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string connection = ConnectionString();
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connection.data()), SQL_NTS, nullptr, 0,
                                      nullptr, SQL_DRIVER_NOPROMPT)))
    return fail(SQL_HANDLE_DBC, dbc, "could not connect");
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  std::string query = "SELECT * FROM " + table + " ORDER BY 1";
  if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(query.data()), SQL_NTS)))
    return fail(SQL_HANDLE_STMT, stmt, "could not read the table");
  SQLSMALLINT columns = 0;
  SQLNumResultCols(stmt, &columns);
  for (SQLSMALLINT c = 1; c <= columns; ++c) {
    SQLCHAR name[128] = {0};
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(stmt, c, name, sizeof name, &length, &type, &size, &digits, &nullable);
    out.headings.emplace_back(reinterpret_cast<char*>(name));
  }
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    std::vector<std::string> row;
    for (SQLSMALLINT c = 1; c <= columns; ++c) {
      char buffer[256];
      SQLLEN indicator = 0;
      std::string cell;
      if (SQL_SUCCEEDED(SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator)) &&
          indicator != SQL_NULL_DATA)
        cell = buffer;  // a longer value is shown cut
      row.push_back(cell);
    }
    out.rows.push_back(std::move(row));
  }
  return true;
}

// Writes the table as a PDF: A4 landscape, a title line, headings in bold, rows, page numbers.
bool WritePdf(const std::string& path, const std::string& title, const Table& t) {
  constexpr double kWidth = 842, kHeight = 595, kMargin = 40, kLine = 14, kMaxColumn = 220;
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kWidth, kHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  auto font = [&](bool bold, double size) {
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
  };
  auto textWidth = [&](const std::string& s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    return e.x_advance;
  };
  // Column widths: the widest text of each column (at most kMaxColumn), scaled to the page.
  std::vector<double> widths(t.headings.size(), 0);
  font(true, 9);
  for (size_t c = 0; c < widths.size(); ++c) widths[c] = std::min(kMaxColumn, textWidth(t.headings[c]) + 10);
  font(false, 9);
  for (const auto& row : t.rows)
    for (size_t c = 0; c < row.size(); ++c)
      widths[c] = std::max(widths[c], std::min(kMaxColumn, textWidth(row[c]) + 10));
  double total = 0;
  for (double w : widths) total += w;
  if (total > kWidth - 2 * kMargin)
    for (double& w : widths) w *= (kWidth - 2 * kMargin) / total;

  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", std::localtime(&now));
  int page = 0;
  double y = kHeight;
  auto drawRow = [&](const std::vector<std::string>& cells) {
    double x = kMargin;
    for (size_t c = 0; c < cells.size() && c < widths.size(); ++c) {
      cairo_save(cr);
      cairo_rectangle(cr, x, y - kLine, widths[c] - 4, kLine + 4);
      cairo_clip(cr);
      cairo_move_to(cr, x, y);
      cairo_show_text(cr, cells[c].c_str());
      cairo_restore(cr);
      x += widths[c];
    }
    y += kLine;
  };
  auto startPage = [&] {
    if (page > 0) cairo_show_page(cr);
    ++page;
    y = kMargin + 16;
    font(true, 14);
    cairo_move_to(cr, kMargin, y);
    cairo_show_text(cr, title.c_str());
    font(false, 8);
    const std::string foot = std::string(stamp) + "    Page " + std::to_string(page);
    cairo_move_to(cr, kWidth - kMargin - textWidth(foot), kHeight - kMargin / 2);
    cairo_show_text(cr, foot.c_str());
    y += 24;
    font(true, 9);
    drawRow(t.headings);
    cairo_move_to(cr, kMargin, y - kLine + 4);
    cairo_line_to(cr, kWidth - kMargin, y - kLine + 4);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    y += 2;
    font(false, 9);
  };
  startPage();
  for (const auto& row : t.rows) {
    if (y > kHeight - kMargin - kLine) startPage();
    drawRow(row);
  }
  if (t.rows.empty()) drawRow({"(no records)"});
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

extern "C" void SetReportFileOpener(int (*openFile)(const char* path)) { g_openFile = openFile; }

extern "C" int InitLibrary(std::uint32_t /*window*/, const char* configurationPath) {
  g_configPath = configurationPath ? configurationPath : "";
  return g_configPath.empty() ? 1 : 0;
}

extern "C" int RunReport(std::uint32_t /*window*/, const char* name) {
  const std::string report = name ? Trim(name) : "";
  if (g_configPath.empty() || !PlainName(report)) return 1;  // the name becomes a file name
  const std::string table = IniValue(g_configPath, "Reports", report);
  if (!PlainName(table)) {
    std::fprintf(stderr, "report plug-in: no table for the report %s in [Reports] of %s\n", report.c_str(),
                 g_configPath.c_str());
    return 2;
  }
  Table t;
  std::string problem;
  if (!ReadTable(table, t, problem)) {
    std::fprintf(stderr, "report plug-in: %s: %s\n", report.c_str(), problem.c_str());
    return 3;
  }
  const std::filesystem::path folder = std::filesystem::path(g_configPath).parent_path() / "reports";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / (report + ".pdf")).string();
  if (!WritePdf(path, table + " (" + std::to_string(t.rows.size()) + " records)", t)) {
    std::fprintf(stderr, "report plug-in: could not write %s\n", path.c_str());
    return 4;
  }
  std::fprintf(stderr, "report plug-in: %s written to %s\n", report.c_str(), path.c_str());
  // The program shows it (a browser tab or a download); a plug-in starts no viewer of its own.
  if (g_openFile && !g_openFile(path.c_str()))
    std::fprintf(stderr, "report plug-in: the program could not show %s\n", path.c_str());
  return 0;
}
