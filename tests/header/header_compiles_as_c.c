/*
 * Includes the public header as C: building this file under strict C99 and
 * C11 proves the header is valid C and runs its layout checks in C. The C11
 * build also hands its view of the records to the C++ layout test.
 */
#include "TiravoAPI.h"
#include "layout_table.h"

const LayoutEntry* LayoutAsSeenByC(size_t* count) {
  static const LayoutEntry entries[] = {
#include "record_fields.inc"
  };
  *count = sizeof entries / sizeof entries[0];
  return entries;
}
