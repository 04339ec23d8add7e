// The symbol table: operators, then functions with their argument counts.
#include "expr/symbols.h"

#include "model/model.h"

namespace varo {
namespace {

// Each entry's index is the code kept in TExprNode::op. Entries 0 to 28 are operators, whose -1
// counts the parser does not check. From 29 on are functions, each with its minimum and maximum
// argument counts, and a maximum of -1 means no upper bound (CONCAT). When Call checks these
// counts, LOCATE with 2 or 3 arguments passes and with 4 raises the parameter-count error. Names
// that repeat ("+", "-", "MOD") are still separate codes, so the code and not the name tells them
// apart.
const Symbol kSymbols[kSymbolCount] = {
    {"atom", -1, -1},           // 0
    {"NULL", -1, -1},           // 1
    {"OR", -1, -1},             // 2
    {"AND", -1, -1},            // 3
    {"NOT", -1, -1},            // 4
    {"=", -1, -1},              // 5
    {"<>", -1, -1},             // 6
    {">", -1, -1},              // 7
    {">=", -1, -1},             // 8
    {"<=", -1, -1},             // 9
    {"<", -1, -1},              // 10
    {"LIKE", -1, -1},           // 11
    {"NOT LIKE", -1, -1},       // 12
    {"IS NULL", -1, -1},        // 13
    {"IS NOT NULL", -1, -1},    // 14
    {"IN", -1, -1},             // 15
    {"NOT IN", -1, -1},         // 16
    {"BETWEEN", -1, -1},        // 17
    {"NOT BETWEEN", -1, -1},    // 18
    {"||", -1, -1},             // 19
    {"+", -1, -1},              // 20
    {"-", -1, -1},              // 21
    {"*", -1, -1},              // 22
    {"/", -1, -1},              // 23
    {"\\", -1, -1},             // 24
    {"MOD", -1, -1},            // 25
    {"+", -1, -1},              // 26
    {"-", -1, -1},              // 27
    {":", -1, -1},              // 28
    {"AVG", 1, 1},              // 29
    {"COUNT", 1, 1},            // 30
    {"MAX", 1, 1},              // 31
    {"MIN", 1, 1},              // 32
    {"SUM", 1, 1},              // 33
    {"ASCII", 1, 1},            // 34
    {"CHAR", 1, 1},             // 35
    {"CONCAT", 2, -1},          // 36
    {"INSERT", 4, 4},           // 37
    {"LEFT", 2, 2},             // 38
    {"LTRIM", 1, 1},            // 39
    {"LENGTH", 1, 1},           // 40
    {"LOCATE", 2, 3},           // 41
    {"LCASE", 1, 1},            // 42
    {"REPEAT", 2, 2},           // 43
    {"REPLACE", 3, 3},          // 44
    {"RIGHT", 2, 2},            // 45
    {"RTRIM", 1, 1},            // 46
    {"SUBSTRING", 3, 3},        // 47
    {"UCASE", 1, 1},            // 48
    {"ABS", 1, 1},              // 49
    {"ACOS", 1, 1},             // 50
    {"ASIN", 1, 1},             // 51
    {"ATAN", 1, 1},             // 52
    {"ATAN2", 2, 2},            // 53
    {"CEILING", 1, 1},          // 54
    {"COS", 1, 1},              // 55
    {"COT", 1, 1},              // 56
    {"EXP", 1, 1},              // 57
    {"FLOOR", 1, 1},            // 58
    {"LOG", 1, 1},              // 59
    {"MOD", 2, 2},              // 60
    {"PI", 0, 0},               // 61
    {"RAND", 0, 1},             // 62
    {"SIGN", 1, 1},             // 63
    {"SIN", 1, 1},              // 64
    {"SQRT", 1, 1},             // 65
    {"TAN", 1, 1},              // 66
    {"NOW", 0, 0},              // 67
    {"CURDATE", 0, 0},          // 68
    {"DAYOFMONTH", 1, 1},       // 69
    {"DAYOFWEEK", 1, 1},        // 70
    {"DAYOFYEAR", 1, 1},        // 71
    {"MONTH", 1, 1},            // 72
    {"QUARTER", 1, 1},          // 73
    {"WEEK", 1, 1},             // 74
    {"YEAR", 1, 1},             // 75
    {"CURTIME", 0, 0},          // 76
    {"HOUR", 1, 1},             // 77
    {"MINUTE", 1, 1},           // 78
    {"SECOND", 1, 1},           // 79
    {"USER", 0, 0},             // 80
    {"DATABASE", 0, 0},         // 81
    {"IFNULL", 2, 2},           // 82
    {"IF", 3, 3},               // 83
    {"CONVERT", 2, 2},          // 84
    {"VAL", 1, 1},              // 85
    {"STR", 1, 1},              // 86
    {"INT", 1, 1},              // 87
    {"REAL", 1, 1},             // 88
    {"COMPAREDATES", 2, 2},     // 89
    {"NEXTSEQUENCE", 0, 2},     // 90
    {"DISPLAYERROR", 1, 1},     // 91
    {"GETLOGINNAME", 0, 0},     // 92
    {"GETLOGINID", 0, 0},       // 93
    {"SENDMAIL", 4, 4},         // 94
    {"GETCHILDFIELD", 1, 3},    // 95
    {"GETPARTIALSUM", 1, 2},    // 96
    {"FORMATSTRING", 1, 4},     // 97
    {"POW", 2, 2},              // 98
    {"GETCURRENTFIELD", 1, 3},  // 99
    {"ADDTODATE", 4, 4},        // 100
    {"GETCURRENTCOUNT", 1, 1},  // 101
    {"GETCURRENTSUM", 1, 2},    // 102
    {"GETPARTIALCOUNT", 1, 2},  // 103
    {"EXECUTE", 1, 6},          // 104
    {"QUERY", 1, 1},            // 105
    {"MESSAGEBEEP", 1, 1},      // 106
};

}  // namespace

// The code must lie in 0 to kSymbolCount-1. Callers pass a node's op or a code that FindFunction
// returned.
const Symbol& SymbolAt(int code) { return kSymbols[code]; }

// The scan starts at op::kFirstFunction, so operator entries are never matched by name. NamesEqual
// decides how case is compared. When a name appears twice, the lower code wins. Returns -1 when
// nothing matches, and Call turns that into the undefined-function error with the name as given.
int FindFunction(std::string_view name) {
  for (int code = op::kFirstFunction; code < kSymbolCount; ++code) {
    if (NamesEqual(kSymbols[code].name, name)) return code;
  }
  return -1;
}

// True for the five aggregates AVG, COUNT, MAX, MIN and SUM and for GETCHILDFIELD, GETPARTIALSUM
// and GETPARTIALCOUNT. The GETCURRENT queries, NEXTSEQUENCE and SENDMAIL give false here, even
// though RelatedRecordFunction handles them as well.
bool IsRelationshipAggregate(int code) {
  switch (code) {
    case op::kAvg:
    case op::kCount:
    case op::kMax:
    case op::kMin:
    case op::kSum:
    case op::kGetChildField:
    case op::kGetPartialSum:
    case op::kGetPartialCount: return true;
    default: return false;
  }
}

}  // namespace varo
