// The dialect rewriting of SQL texts. A small scanner splits the text into tokens (words, numbers,
// quoted texts and identifiers, punctuation; comments skipped) with their positions and nesting
// depth; the rewrite then works on the top-level tokens only, so quoted texts and subqueries are
// never touched.
#include "db/dialect.h"

#include <sql.h>
#include <sqlext.h>
#include "sys/text_compare.h"

#include <cctype>
#include <vector>

namespace varo {
namespace {

using sys::EqualsNoCase;

bool ContainsNoCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (EqualsNoCase(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

enum class TokenKind { Word, Number, String, QuotedName, Punct };

struct Token {
  TokenKind kind;
  size_t begin, end;  // [begin, end) in the text
  int depth;          // parenthesis depth at the token (a "(" has the depth outside it)
};

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#'; }
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#' || c == '@';
}

// The text's first word when it begins (after white space) with one; empty when it begins with
// anything else (a comment, a parenthesis), which only a whole scan can tell. Every text of a
// statement passes through here, and most need no scan at all (INSERT, UPDATE, DELETE).
std::string_view LeadingWord(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i == s.size() || !IsWordStart(s[i])) return {};
  size_t j = i + 1;
  while (j < s.size() && IsWordChar(s[j])) ++j;
  return s.substr(i, j - i);
}

std::vector<Token> Scan(std::string_view s) {
  std::vector<Token> tokens;
  int depth = 0;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t close = s.find("*/", i + 2);
      i = close == std::string_view::npos ? s.size() : close + 2;
    } else if (c == '\'' || c == '"' || c == '[') {
      char closing = c == '[' ? ']' : c;
      size_t j = i + 1;
      while (j < s.size()) {
        if (s[j] == closing) {
          if (closing != ']' && j + 1 < s.size() && s[j + 1] == closing) {
            j += 2;  // doubled quote
            continue;
          }
          break;
        }
        ++j;
      }
      size_t end = j < s.size() ? j + 1 : s.size();
      tokens.push_back({c == '\'' ? TokenKind::String : TokenKind::QuotedName, i, end, depth});
      i = end;
    } else if (IsWordStart(c)) {
      size_t j = i + 1;
      while (j < s.size() && IsWordChar(s[j])) ++j;
      tokens.push_back({TokenKind::Word, i, j, depth});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t j = i + 1;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      tokens.push_back({TokenKind::Number, i, j, depth});
      i = j;
    } else {
      if (c == ')' && depth > 0) --depth;
      tokens.push_back({TokenKind::Punct, i, i + 1, depth});
      if (c == '(') ++depth;
      ++i;
    }
  }
  return tokens;
}

struct Tokens {
  std::string_view text;
  std::vector<Token> list;

  std::string_view At(size_t k) const {
    return k < list.size() ? text.substr(list[k].begin, list[k].end - list[k].begin) : std::string_view{};
  }
  bool IsWord(size_t k, std::string_view word) const {
    return k < list.size() && list[k].kind == TokenKind::Word && EqualsNoCase(At(k), word);
  }
  bool IsPunct(size_t k, char c) const {
    return k < list.size() && list[k].kind == TokenKind::Punct && text[list[k].begin] == c;
  }
};

// Where a one-row (or n-row) limit written as TOP sits: the tokens to remove and the count.
struct TopClause {
  bool found = false;
  size_t first = 0, last = 0;  // token indexes, inclusive
  std::string count;
};

TopClause FindTop(const Tokens& t, size_t afterSelect) {
  TopClause top;
  size_t k = afterSelect;
  if (t.IsWord(k, "DISTINCT") || t.IsWord(k, "ALL")) ++k;
  if (!t.IsWord(k, "TOP")) return top;
  size_t first = k++;
  bool parenthesised = t.IsPunct(k, '(');
  if (parenthesised) ++k;
  if (k >= t.list.size() || t.list[k].kind != TokenKind::Number) return top;
  std::string count(t.At(k));
  for (char c : count) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return top;
  }
  if (parenthesised && !t.IsPunct(++k, ')')) return top;
  // TOP n PERCENT and TOP n WITH TIES have no LIMIT equivalent: leave the text alone.
  if (t.IsWord(k + 1, "PERCENT") || (t.IsWord(k + 1, "WITH") && t.IsWord(k + 2, "TIES"))) return top;
  top.found = true;
  top.first = first;
  top.last = k;
  top.count = count;
  return top;
}

// The trailing "FOR UPDATE [OF name, ...]" at the top level: index of its FOR token, or npos.
size_t FindForUpdate(const Tokens& t, size_t endToken) {
  for (size_t k = 0; k + 1 < endToken; ++k) {
    if (t.list[k].depth != 0 || !t.IsWord(k, "FOR") || !t.IsWord(k + 1, "UPDATE")) continue;
    size_t j = k + 2;
    if (t.IsWord(j, "OF")) {
      ++j;
      bool expectName = true;
      while (j < endToken) {
        const Token& tok = t.list[j];
        bool name = tok.kind == TokenKind::Word || tok.kind == TokenKind::QuotedName;
        if (expectName && name) {
          expectName = false;
        } else if (!expectName && (t.IsPunct(j, ',') || t.IsPunct(j, '.'))) {
          expectName = true;
        } else {
          break;
        }
        ++j;
      }
    }
    if (j == endToken) return k;
  }
  return std::string_view::npos;
}

// True when PostgreSQL refuses FOR UPDATE on the query: an aggregate in the select list, DISTINCT,
// GROUP BY, HAVING or a set operation at the top level.
bool RowLockRefused(const Tokens& t, size_t afterSelect, size_t endToken) {
  if (t.IsWord(afterSelect, "DISTINCT")) return true;
  bool inSelectList = true;
  for (size_t k = afterSelect; k < endToken; ++k) {
    if (t.list[k].depth != 0) continue;
    if (t.IsWord(k, "FROM")) inSelectList = false;
    if ((t.IsWord(k, "GROUP") && t.IsWord(k + 1, "BY")) || t.IsWord(k, "HAVING") || t.IsWord(k, "UNION") ||
        t.IsWord(k, "INTERSECT") || t.IsWord(k, "EXCEPT"))
      return true;
    if (inSelectList && t.IsPunct(k + 1, '(') &&
        (t.IsWord(k, "COUNT") || t.IsWord(k, "SUM") || t.IsWord(k, "AVG") || t.IsWord(k, "MIN") || t.IsWord(k, "MAX")))
      return true;
  }
  return false;
}

void TrimRight(std::string& s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
}

}  // namespace

Dialect DialectFromDbmsName(std::string_view name) {
  if (ContainsNoCase(name, "sqlite")) return Dialect::SQLite;
  if (ContainsNoCase(name, "postgres")) return Dialect::PostgreSQL;
  return Dialect::Unknown;
}

const char* DialectName(Dialect dialect) {
  switch (dialect) {
    case Dialect::SQLite: return "SQLite";
    case Dialect::PostgreSQL: return "PostgreSQL";
    case Dialect::Unknown: break;
  }
  return "unknown";
}

std::string RewriteForDialect(Dialect dialect, std::string_view text) {
  if (dialect == Dialect::Unknown) return std::string(text);
  if (const std::string_view first = LeadingWord(text); !first.empty() && !EqualsNoCase(first, "SELECT")) {
    return std::string(text);
  }
  Tokens t{text, Scan(text)};
  if (!t.IsWord(0, "SELECT")) return std::string(text);

  size_t endToken = t.list.size();
  bool semicolon = endToken > 0 && t.IsPunct(endToken - 1, ';');
  if (semicolon) --endToken;

  TopClause top = FindTop(t, 1);
  size_t forUpdate = FindForUpdate(t, endToken);
  if (!top.found && forUpdate == std::string_view::npos) return std::string(text);

  // The body runs to the FOR UPDATE clause (or the end), without the TOP clause.
  size_t bodyEnd = forUpdate != std::string_view::npos ? t.list[forUpdate].begin
                   : endToken > 0                      ? t.list[endToken - 1].end
                                                       : text.size();
  std::string out;
  out.reserve(text.size() + 16);
  if (top.found) {
    out.append(text.substr(0, t.list[top.first].begin));
    size_t resume = t.list[top.last].end;
    while (resume < bodyEnd && std::isspace(static_cast<unsigned char>(text[resume]))) ++resume;
    out.append(text.substr(resume, bodyEnd - resume));
  } else {
    out.append(text.substr(0, bodyEnd));
  }
  TrimRight(out);
  if (top.found) out.append(" LIMIT ").append(top.count);
  if (forUpdate != std::string_view::npos && dialect == Dialect::PostgreSQL && !RowLockRefused(t, 1, forUpdate))
    out.append(" FOR UPDATE");
  if (semicolon) out.push_back(';');
  return out;
}

DatabaseCommand ParseDatabaseCommand(std::string_view text) {
  DatabaseCommand command;
  if (const std::string_view first = LeadingWord(text);
      !first.empty() && !EqualsNoCase(first, "USE") && !EqualsNoCase(first, "CREATE")) {
    return command;
  }
  Tokens t{text, Scan(text)};
  size_t n = t.list.size();
  if (n > 0 && t.IsPunct(n - 1, ';')) --n;
  size_t nameAt;
  if (n == 2 && t.IsWord(0, "USE")) {
    nameAt = 1;
  } else if (n == 3 && t.IsWord(0, "CREATE") && t.IsWord(1, "DATABASE")) {
    nameAt = 2;
  } else {
    return command;
  }
  const Token& tok = t.list[nameAt];
  std::string_view name = t.At(nameAt);
  if (tok.kind == TokenKind::QuotedName) {
    if (name.size() < 2) return command;
    name = name.substr(1, name.size() - 2);
  } else if (tok.kind != TokenKind::Word) {
    return command;
  }
  if (name.empty()) return command;
  command.name = std::string(name);
  if (nameAt == 2) {
    command.kind = DatabaseCommand::Kind::CreateDatabase;
  } else {
    command.kind = EqualsNoCase(name, "master") ? DatabaseCommand::Kind::UseMaster : DatabaseCommand::Kind::Use;
  }
  return command;
}

}  // namespace varo
