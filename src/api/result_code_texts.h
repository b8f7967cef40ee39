// The name and one-line meaning of every result code the library returns:
// the one table of these texts, behind tr_GetResultCodeName and
// tr_GetResultCodeText, which the demo and the Python package show.
#pragma once

namespace tiravo {

struct ResultCodeText {
  int code;
  const char* name;     // "RC_NOT_CONNECTED"
  const char* meaning;  // one line, no trailing full stop
};

// The entry of `code`; a code the library does not return gets the entry
// of code 0, named "unknown code".
const ResultCodeText& FindResultCodeText(int code) noexcept;

}  // namespace tiravo
