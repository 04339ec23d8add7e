// The team server's own pages (sign-in, ended session, limits) and the small script it adds to
// the display's page. Plain HTML with no scripts of its own; texts are escaped.
#pragma once

#include <string>
#include <string_view>

namespace varo::serve {

std::string HtmlEscape(std::string_view text);
// The sign-in form; `message` (plain text) above the button, `csrf` the form's token.
std::string SignInPage(const std::string& title, const std::string& csrf, const std::string& message);
// A page with a heading, a line of text and a link to sign in (ended sessions, limits, errors).
std::string NoticePage(const std::string& heading, const std::string& text, const std::string& link);

// The script added to the display's page (served as /serve.js): puts the session's CSRF token
// (from <meta name="varo-csrf">) on every request that is not GET or HEAD, adds a "Sign out"
// button, and turns the page's ended notice into "This session has ended" with a link to sign in.
extern const char* const kServeScript;

// The security headers' policy of the front's own pages.
extern const char* const kPagePolicy;

}  // namespace varo::serve
