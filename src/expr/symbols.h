// The symbol table of the expression language: operators (codes 0..28) and functions (29..106),
// each with its argument counts; the index of an entry is its operation code.
#pragma once

#include <string_view>

namespace varo {

struct Symbol {
  const char* name;
  int minArgs;  // -1 for operators
  int maxArgs;  // -1: operators, or no upper limit for functions
};

inline constexpr int kSymbolCount = 107;
const Symbol& SymbolAt(int code);
// The first function (codes 29..106) of that name, ignoring case, or -1.
int FindFunction(std::string_view name);

// Operation codes used by name in the language's code.
namespace op {
inline constexpr int kAtom = 0, kNull = 1, kOr = 2, kAnd = 3, kNot = 4, kEq = 5, kNe = 6, kGt = 7, kGe = 8, kLe = 9,
                     kLt = 10, kLike = 11, kNotLike = 12, kIsNull = 13, kIsNotNull = 14, kIn = 15, kNotIn = 16,
                     kBetween = 17, kNotBetween = 18, kConcat = 19, kAdd = 20, kSub = 21, kMul = 22, kDiv = 23,
                     kIntDiv = 24, kMod = 25, kPlus = 26, kMinus = 27, kPath = 28;
inline constexpr int kFirstFunction = 29;
inline constexpr int kAvg = 29, kCount = 30, kMax = 31, kMin = 32, kSum = 33, kAscii = 34, kChar = 35, kConcatFn = 36,
                     kInsert = 37, kLeft = 38, kLtrim = 39, kLength = 40, kLocate = 41, kLcase = 42, kRepeat = 43,
                     kReplace = 44, kRight = 45, kRtrim = 46, kSubstring = 47, kUcase = 48, kAbs = 49, kAcos = 50,
                     kAsin = 51, kAtan = 52, kAtan2 = 53, kCeiling = 54, kCos = 55, kCot = 56, kExp = 57, kFloor = 58,
                     kLog = 59, kModFn = 60, kPi = 61, kRand = 62, kSign = 63, kSin = 64, kSqrt = 65, kTan = 66,
                     kNow = 67, kCurdate = 68, kDayOfMonth = 69, kDayOfWeek = 70, kDayOfYear = 71, kMonth = 72,
                     kQuarter = 73, kWeek = 74, kYear = 75, kCurtime = 76, kHour = 77, kMinute = 78, kSecond = 79,
                     kUser = 80, kDatabase = 81, kIfNull = 82, kIf = 83, kConvert = 84, kVal = 85, kStr = 86, kInt = 87,
                     kReal = 88, kCompareDates = 89, kNextSequence = 90, kDisplayError = 91, kGetLoginName = 92,
                     kGetLoginId = 93, kSendMail = 94, kGetChildField = 95, kGetPartialSum = 96, kFormatString = 97,
                     kPow = 98, kGetCurrentField = 99, kAddToDate = 100, kGetCurrentCount = 101, kGetCurrentSum = 102,
                     kGetPartialCount = 103, kExecute = 104, kQuery = 105, kMessageBeep = 106;
}  // namespace op

// True for the calls whose first argument is a path over a to-many relationship.
bool IsRelationshipAggregate(int code);

}  // namespace varo
