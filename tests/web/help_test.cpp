// The help folder under /help/: pages served read-only behind the token, a missing topic answered
// with the contents, nothing outside the folder reachable (names with paths, "..", escapes,
// symbolic links, special or oversized files), and the request to open a page in a new tab
// carried by the state.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "server_fixture.h"
#include "support/temp_dir.h"

using namespace webtest;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class HelpTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ASSERT_FALSE(tmp.path().empty());
    root = tmp.path();
    folder = root / "orders.help";
    fs::create_directory(folder);
    Write(folder / "index.html", "<h1>Contents</h1>");
    Write(folder / "7.html", "<h1>Topic seven</h1>");
    Write(folder / "help-style.css", "h1 { color: red }");
    Write(folder / "pic_1.png", std::string("\x89PNG\r\n", 6));
    Write(root / "x", "SECRET");
    Write(root / "secret.html", "SECRET");
    fs::create_directory(folder / "a");
    Write(folder / "a" / "b.html", "SECRET");
    fs::create_directory(folder / "dir.html");
    fs::create_symlink(root / "secret.html", folder / "leak.html");
    fs::create_symlink(root / "secret.html", folder / "9.html");  // a topic that is a link
    ASSERT_EQ(mkfifo((folder / "fifo.html").c_str(), 0600), 0);
    Write(folder / "big.html", std::string(web::kMaxHelpFileBytes + 1, 'a'));
    display->SetHelpFolder(folder.string());
  }
  // The status line's code of a request written byte for byte (no client normalises the path).
  int RawStatus(const std::string& target, bool withToken = true) {
    RawConnection raw(display->Port());
    EXPECT_TRUE(raw.Connected());
    raw.Send("GET " + target + " HTTP/1.1\r\n" + HostLine() +
             (withToken ? "X-Varo-Token: " + display->Token() + "\r\n" : std::string()) + "Connection: close\r\n\r\n");
    std::string head = raw.ReadHead(std::chrono::seconds(5));
    EXPECT_EQ(head.find("SECRET"), std::string::npos) << target;
    return head.size() > 12 ? std::stoi(head.substr(9, 3)) : 0;
  }

  varo::test::TempDir tmp;
  fs::path root, folder;
};

TEST_F(HelpTest, ServesTopicsAndFilesWithTheirTypesAndNoScripts) {
  struct Case {
    const char* path;
    const char* body;
    const char* type;
  } cases[] = {
      {"/help/7.html", "<h1>Topic seven</h1>", "text/html"},     {"/help/index.html", "<h1>Contents</h1>", "text/html"},
      {"/help/123.html", "<h1>Contents</h1>", "text/html"},  // a missing topic: the contents
      {"/help/help-style.css", "h1 { color: red }", "text/css"}, {"/help/pic_1.png", "\x89PNG\r\n", "image/png"},
  };
  for (const Case& k : cases) {
    auto r = client->Get(k.path);
    ASSERT_TRUE(r) << k.path;
    EXPECT_EQ(r->status, 200) << k.path;
    EXPECT_EQ(r->body, k.body) << k.path;
    EXPECT_EQ(r->get_header_value("Content-Type").rfind(k.type, 0), 0u) << k.path;
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << k.path;
    std::string csp = r->get_header_value("Content-Security-Policy");
    EXPECT_NE(csp.find("default-src 'none'"), std::string::npos) << k.path;
    EXPECT_EQ(csp.find("script-src"), std::string::npos) << k.path;
  }
}

TEST_F(HelpTest, NothingOutsideTheFolderNorAnythingButPlainFiles) {
  const std::string targets[] = {
      "/help/../x",        "/help/%2e%2e/x",   "/help/..%2fx",      "/help/%2e%2e%2fsecret.html",
      "/help/a/b.html",    "/help/a%2fb.html", "/help/leak.html",   "/help/9.html",
      "/help/dir.html",    "/help/fifo.html",  "/help/big.html",    "/help/.html",
      "/help/7.html.bak",  "/help/7.HTML",     "/help/7.js",        "/help/",
      "/help//etc/passwd", "/help/7..html",    "/help/nothing.css",
  };
  for (const std::string& t : targets) EXPECT_EQ(RawStatus(t), 404) << t;
  // The topic that is a link to a file outside is not replaced by the contents either: it exists.
  auto r = client->Get("/help/9.html");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(r->body.find("SECRET"), std::string::npos);
}

TEST_F(HelpTest, NeedsTheTokenAndAFolder) {
  EXPECT_EQ(RawStatus("/help/7.html", false), 401);
  EXPECT_EQ(RawStatus("/help/7.html?token=" + display->Token().substr(1), false), 401);
  EXPECT_EQ(RawStatus("/help/7.html?token=" + display->Token(), false), 200);
  display->SetHelpFolder("");
  EXPECT_EQ(RawStatus("/help/7.html"), 404);
  EXPECT_EQ(RawStatus("/help/index.html"), 404);
}

TEST_F(HelpTest, TheStateAsksThePageToOpenEachRequestOnce) {
  auto ui = [&] {
    auto r = client->Get("/state");
    EXPECT_TRUE(r);
    return r ? nlohmann::json::parse(r->body)["ui"] : nlohmann::json();
  };
  EXPECT_FALSE(ui().contains("openUrl"));
  display->OpenInNewTab("/help/7.html");
  nlohmann::json first = ui()["openUrl"];
  EXPECT_EQ(first["url"], "/help/7.html");
  display->OpenInNewTab("/help/7.html");  // the same page again is a new request
  nlohmann::json second = ui()["openUrl"];
  EXPECT_EQ(second["url"], "/help/7.html");
  EXPECT_GT(second["seq"].get<int>(), first["seq"].get<int>());
}

}  // namespace

// Files the program opens for the person (outputs, print-outs, reports) are shown by the page
// through a one-time link behind the token; pages of the help folder open as help pages; with no
// page connected the caller falls back to the desktop's program.
TEST_F(HelpTest, OfferedFilesOpenOnceBehindTheToken) {
  Write(root / "Customer list 1.pdf", "%PDF-1.4 offered");
  Write(root / "list.htm", "<script>alert(1)</script><p>rows</p>");
  EXPECT_FALSE(display->OfferFile((root / "Customer list 1.pdf").string())) << "no page is connected";

  RawConnection stream(display->Port());
  ASSERT_TRUE(stream.Connected());
  stream.Send("GET /events HTTP/1.1\r\n" + HostLine() + "X-Varo-Token: " + display->Token() + "\r\n\r\n");
  ASSERT_NE(stream.ReadHead(std::chrono::seconds(5)).find("200"), std::string::npos);
  auto openUrl = [&] {
    auto s = client->Get("/state");
    return nlohmann::json::parse(s->body)["ui"]["openUrl"]["url"].get<std::string>();
  };

  ASSERT_TRUE(display->OfferFile((root / "Customer list 1.pdf").string()));
  std::string url = openUrl();
  ASSERT_EQ(url.rfind("/file/", 0), 0u) << url;
  EXPECT_EQ(url.substr(url.rfind('/')), "/Customer_list_1.pdf");
  EXPECT_EQ(RawStatus(url, /*withToken=*/false), 401);
  auto r = client->Get(url);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "%PDF-1.4 offered");
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/pdf");
  EXPECT_EQ(r->get_header_value("Content-Disposition").rfind("inline", 0), 0u);
  EXPECT_EQ(client->Get(url)->status, 404) << "a link serves once";
  EXPECT_EQ(client->Get("/file/" + std::string(32, '0') + "/x.pdf")->status, 404);

  ASSERT_TRUE(display->OfferFile((root / "list.htm").string()));
  auto page = client->Get(openUrl());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("sandbox"), std::string::npos)
      << "an offered page runs no script in the display's origin";

  ASSERT_TRUE(display->OfferFile((folder / "7.html").string()));
  EXPECT_EQ(openUrl(), "/help/7.html");
  EXPECT_FALSE(display->OfferFile((root / "missing.pdf").string()));
}
