// The front's pages and the script it adds to the display's page.
#include "serve/pages.h"

namespace varo::serve {

// Lets the pages run no scripts and use only inline styles. Forms may post only to this origin,
// and no site may frame the pages.
const char* const kPagePolicy =
    "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

namespace {

constexpr const char* kStyle =
    "body{font-family:'Liberation Sans',Arial,sans-serif;background:#e8e8e8;margin:0}"
    "main{max-width:22em;margin:12vh auto;background:#fff;border:1px solid #999;padding:1.5em 2em}"
    "h1{font-size:1.3em;margin:0 0 1em}label{display:block;margin:.8em 0}"
    "input{display:block;width:100%;box-sizing:border-box;padding:.35em;margin-top:.2em;font-size:1em}"
    "button{padding:.4em 1.4em;font-size:1em}.message{color:#a00;min-height:1.2em}";

// Only the title is escaped here. The body goes in unchanged, so each caller escapes its own text.
std::string Page(const std::string& title, const std::string& body) {
  return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" +
         HtmlEscape(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n" + body +
         "</main>\n</body>\n</html>\n";
}

}  // namespace

// Escapes the five markup characters, quotes included, so the result can also sit inside a
// double-quoted attribute such as the hidden csrf value. For example, a<"b" becomes
// a&lt;&quot;b&quot;.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The maxlength values of 64 and 1024 bind only the browser's form. The login check refuses
// anything over 29 characters on its own.
std::string SignInPage(const std::string& title, const std::string& csrf, const std::string& message) {
  return Page(
      "Sign in: " + title,
      "<h1>" + HtmlEscape(title) +
          "</h1>\n"
          "<form method=\"post\" action=\"/signin\">\n"
          "<input type=\"hidden\" name=\"csrf\" value=\"" +
          HtmlEscape(csrf) +
          "\">\n"
          "<label>Name <input name=\"name\" autocomplete=\"username\" maxlength=\"64\" required autofocus></label>\n"
          "<label>Password <input type=\"password\" name=\"password\" autocomplete=\"current-password\" "
          "maxlength=\"1024\" required></label>\n"
          "<p class=\"message\" role=\"alert\">" +
          HtmlEscape(message) +
          "</p>\n"
          "<button type=\"submit\">Sign in</button>\n</form>\n");
}

// The link always points to /signin; only its wording changes.
std::string NoticePage(const std::string& heading, const std::string& text, const std::string& link) {
  return Page(heading, "<h1>" + HtmlEscape(heading) + "</h1>\n<p>" + HtmlEscape(text) +
                           "</p>\n<p><a href=\"/signin\">" + HtmlEscape(link) + "</a></p>\n");
}

// The fetch wrapper adds the token only to methods other than GET and HEAD. The sign-out click
// calls plainFetch and sets the header itself, then goes to /signin even if the request fails. The
// button stays null until DOMContentLoaded, which is why sessionEnded checks it. A
// MutationObserver watches the ended element's hidden attribute, and the data-session mark makes
// sessionEnded run only once. The first watch() call handles a notice that is already showing.
const char* const kServeScript = R"JS(// The team server's additions to the display's page.
(() => {
  const meta = document.querySelector('meta[name="varo-csrf"]');
  const csrf = meta ? meta.content : '';
  const plainFetch = window.fetch.bind(window);
  // Every request that changes something carries the session's CSRF token.
  window.fetch = (input, init = {}) => {
    const method = String(init.method || 'GET').toUpperCase();
    if (method !== 'GET' && method !== 'HEAD') {
      const headers = new Headers(init.headers || {});
      headers.set('X-Varo-CSRF', csrf);
      init = { ...init, headers };
    }
    return plainFetch(input, init);
  };
  let button = null;
  function sessionEnded() {
    const ended = document.getElementById('ended');
    const heading = document.createElement('h1');
    heading.textContent = 'This session has ended';
    const line = document.createElement('p');
    const link = document.createElement('a');
    link.href = '/signin';
    link.textContent = 'Sign in again';
    line.append(link);
    ended.replaceChildren(heading, line);
    document.title = 'VARO: this session has ended';
    if (button) button.hidden = true;
  }
  document.addEventListener('DOMContentLoaded', () => {
    button = document.createElement('button');
    button.id = 'varo-signout';
    button.type = 'button';
    button.textContent = 'Sign out';
    Object.assign(button.style, { position: 'fixed', right: '4px', bottom: '4px', zIndex: '100000', font: '12px sans-serif' });
    button.addEventListener('click', () => {
      button.disabled = true;
      plainFetch('/signout', { method: 'POST', headers: { 'X-Varo-CSRF': csrf }, credentials: 'same-origin' })
        .catch(() => {}).finally(() => { location.href = '/signin'; });
    });
    document.body.append(button);
    const ended = document.getElementById('ended');
    if (!ended) return;
    const watch = () => { if (!ended.hidden && !ended.dataset.session) { ended.dataset.session = 'ended'; sessionEnded(); } };
    new MutationObserver(watch).observe(ended, { attributes: true, attributeFilter: ['hidden'] });
    watch();
  });
})();
)JS";

}  // namespace varo::serve
